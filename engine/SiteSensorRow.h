#pragma once

#include <cstdint>
#include <string>

// One site-sensor pair of the site catalogue with the site's attributes that
// the editor arranges it by; NULL texts read as empty, NULL channels as 0.
struct TSiteSensorRow {
    std::string StationID;
    std::string SensorName;
    std::string Basin;
    std::string District;
    std::string City;
    std::string County;
    std::string State;
    std::string Country;
    int32_t PrimaryChannel = 0;
    int32_t RandomChannel = 0;
};
