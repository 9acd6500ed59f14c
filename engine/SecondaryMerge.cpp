// TExportRun: repairing a primary series held in memory with the secondary
// database's series.

#include "engine/ExportRun.h"

#include "engine/SeriesStream.h"

#include <utility>

// An index outside either list, or a null series on either side, leaves the primary as it was.
void TExportRun::MergeSecondary(int k, const std::string& missing) {
    if (k < 0 || static_cast<size_t>(k) >= PrimarySeries.size() ||
        static_cast<size_t>(k) >= SecondarySeries.size())
        return;
    TDataList* primary = PrimarySeries[static_cast<size_t>(k)].get();
    const TDataList* secondary = SecondarySeries[static_cast<size_t>(k)].get();
    if (primary == nullptr || secondary == nullptr)
        return;
    TListStream primaryReadings(*primary);
    TListStream secondaryReadings(*secondary);
    TSecondaryRepair repaired(engine_, primaryReadings, secondaryReadings, missing);
    // The merge is built aside and moved in at the end, since the primary list is being read while
    // it is built.
    TDataList merged;
    // The merged series holds at most one entry per reading of the two series.
    merged.Reserve(primary->Count() + secondary->Count());
    DrainInto(repaired, merged);
    *primary = std::move(merged);
}
