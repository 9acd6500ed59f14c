/*
 * Keeps four parallel vectors indexed by group number: records, shared site lists, and ASCII and
 * SHEF option records. A put grows its vector on demand to reach the index, and a get past the end
 * returns a zero record, null or the file defaults. DeleteGroup erases the same index from all
 * four, so later groups shift down together. SaveAllGroups opens the settings copy through
 * TIniSetup, writes the export list and then each group's section, sites and options, and flushes.
 */
#include "settings/GroupStore.h"

#include "settings/IniSetup.h"
#include "settings/IniValues.h"

namespace {

bool InRange(int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

// Grows the vector so that index is valid, filling every new slot with fill: putting index 3 into
// an empty vector also creates slots 0 to 2 as fill. Callers check index >= 0 first, because a
// negative index converts to a huge size.
template <typename T> T& SlotAt(std::vector<T>& slots, int index, const T& fill = T{}) {
    if (static_cast<size_t>(index) >= slots.size())
        slots.resize(static_cast<size_t>(index) + 1, fill);
    return slots[static_cast<size_t>(index)];
}

template <typename T> void EraseAt(std::vector<T>& slots, int index) {
    // An index past the end is ignored, so a vector shorter than records_ is left as it is.
    if (InRange(index, slots.size()))
        slots.erase(slots.begin() + index);
}

} // namespace

void TGroupStore::PutGroup(const TIniRecord& record, int index) {
    if (index >= 0)
        SlotAt(records_, index) = record;
}

TIniRecord TGroupStore::GetGroup(int index) const {
    return InRange(index, records_.size()) ? records_[static_cast<size_t>(index)] : TIniRecord{};
}

void TGroupStore::PutSiteList(TSiteListPtr siteList, int index) {
    if (index >= 0)
        SlotAt(siteLists_, index) = std::move(siteList);
}

TSiteListPtr TGroupStore::GetSiteList(int index) const {
    return InRange(index, siteLists_.size()) ? siteLists_[static_cast<size_t>(index)] : nullptr;
}

void TGroupStore::PutAsciiOptions(const TASCIIRec& options, int index, const std::string& format) {
    if (index < 0)
        return;
    // Slots created below index take the file defaults, which is what an unread section would
    // give.
    TASCIIRec& slot = SlotAt(asciiOptions_, index, AsciiFileDefaults());
    // Stored whole; for an EXCEL group, compared without regard to case, the tab then replaces
    // whatever separator the options held.
    slot = options;
    // assign(), not = "\t": GCC 12 at -O3 warns falsely (-Wrestrict) on the literal.
    if (AsciiUpper(format) == "EXCEL")
        slot.Separator.assign(1, '\t');
}

TASCIIRec TGroupStore::GetAsciiOptions(int index, const std::string& format) const {
    if (index < 0)
        return TASCIIRec{};
    // A copy: what a format forces is the format's, not the group's to keep.
    TASCIIRec slot = InRange(index, asciiOptions_.size())
                         ? asciiOptions_[static_cast<size_t>(index)]
                         : AsciiFileDefaults();
    const std::string upper = AsciiUpper(format);
    // What is forced depends on the format: EXCEL forces only the tab, while MIKE11 also forces
    // the date and time formats, the one-field date-time, a header at the top and the custom
    // header. Any other format returns the stored or default options unchanged.
    if (upper == "EXCEL") {
        slot.Separator.assign(1, '\t');
    } else if (upper == "MIKE11") {
        slot.Separator.assign(1, '\t');
        slot.DateFormat = "YYYY-MM-DD";
        slot.TimeFormat = "HH:MM:SS";
        slot.DateTimeOne = true;
        slot.OutputHeader = true;
        slot.HeaderPos = "TOP";
        slot.CustomHeader = true;
    }
    return slot;
}

void TGroupStore::PutShefOptions(const TShefRec& options, int index) {
    if (index >= 0)
        SlotAt(shefOptions_, index, ShefFileDefaults()) = options;
}

TShefRec TGroupStore::GetShefOptions(int index) const {
    if (index < 0)
        return TShefRec{};
    return InRange(index, shefOptions_.size()) ? shefOptions_[static_cast<size_t>(index)]
                                               : ShefFileDefaults();
}

void TGroupStore::DeleteGroup(int index) {
    if (!InRange(index, records_.size()))
        return;
    // Both kinds of options move with their group, whatever its format: a
    // group switched to the other kind later must not find a former
    // neighbour's options in its slot.
    EraseAt(records_, index);
    EraseAt(siteLists_, index);
    EraseAt(asciiOptions_, index);
    EraseAt(shefOptions_, index);
    // Drops site lists stored beyond the record count, so siteLists_ never ends up longer than
    // records_.
    if (siteLists_.size() > records_.size())
        siteLists_.resize(records_.size());
    // Brings both option vectors to the group count: a shorter one gains default slots, and a
    // longer one loses its tail.
    SetOptionCount(static_cast<int>(records_.size()));
}

void TGroupStore::SetOptionCount(int count) {
    // A negative count empties both vectors.
    const size_t size = count < 0 ? 0 : static_cast<size_t>(count);
    asciiOptions_.resize(size, AsciiFileDefaults());
    shefOptions_.resize(size, ShefFileDefaults());
}

bool TGroupStore::ClearSiteList(int index) {
    TSiteListPtr list = GetSiteList(index);
    if (!list)
        return false;
    // Cleared in place, so every holder of the same list pointer sees it empty; false only when no
    // list was stored at index.
    list->clear();
    return true;
}

void TGroupStore::Clear() {
    records_.clear();
    siteLists_.clear();
    asciiOptions_.clear();
    shefOptions_.clear();
}

bool TGroupStore::SaveAllGroups(TIniSetup& setup, const std::string& path,
                                const TExportIniRec& exportRecord,
                                const std::vector<std::string>& sectionNames) {
    bool ok = setup.OpenSettings(path);
    // With no groups nothing is written into the copy, but the flush below still writes back the
    // text as it was opened.
    if (ok && exportRecord.TotalPollGroups > 0) {
        setup.WriteGroupList(exportRecord);
        for (int i = 0; i < exportRecord.TotalPollGroups; ++i) {
            // A group without a section name cannot be written; the rest still are.
            if (!InRange(i, sectionNames.size())) {
                ok = false;
                continue;
            }
            const std::string& section = sectionNames[static_cast<size_t>(i)];
            const TIniRecord record = GetGroup(i);
            setup.WriteGroup(record, section);
            // Sites go after the record so their keys follow the group's keys; WriteGroupSites
            // also writes the format's options, taken from this store.
            setup.WriteGroupSites(*this, GetSiteList(i).get(), section, i, record.Format,
                                  record.TotalSites);
        }
    }
    // The flush runs even after a group failed, so the groups that were written reach the file;
    // the result is false if the open, any group or the flush failed.
    return setup.FlushSettings() && ok;
}
