/*
 * Works out the suite's installation folder from the read-only system-scope settings. HomeFolder
 * applies HomeFolderFrom to the stored Home value, and HomeFolderProblem reads the same value to
 * say why the current folder stands in.
 */
#include "app/core/HomeFolder.h"

#include <QSettings>

#include <filesystem>

namespace {

// The suite's system settings, read only.
const char* const Organisation = "Tamrik Corporation";
const char* const Application = "Nerovale";
const char* const HomeKey = "Settings/Home";

} // namespace

std::string HomeFolderFrom(const std::string& storedValue) {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    // A stored value counts only when it names an existing folder: "/opt/suite" gives
    // "/opt/suite/", while "" or a path that does not exist keeps the current folder.
    if (!storedValue.empty() && std::filesystem::is_directory(storedValue, error))
        folder = storedValue;
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string HomeFolder() {
    const QSettings settings(QSettings::SystemScope, Organisation, Application);
    return HomeFolderFrom(settings.value(HomeKey).toString().toStdString());
}

std::string HomeFolderProblem() {
    const QSettings settings(QSettings::SystemScope, Organisation, Application);
    const std::string stored = settings.value(HomeKey).toString().toStdString();
    const std::string file = settings.fileName().toStdString();
    // An empty stored value makes HomeFolderFrom give the current folder, which is named in the
    // text as what stands in.
    const std::string current = HomeFolderFrom({});
    if (stored.empty()) {
        return "no home folder is configured (Home under [Settings] in \"" + file +
               "\"), so the current folder \"" + current + "\" stands in";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(stored, error)) {
        return "the home folder \"" + stored + "\" that \"" + file +
               "\" names is no folder, so the current folder \"" + current + "\" stands in";
    }
    return {};
}
