// The settings file read and written back. The text alone (TIniFile) must
// come back byte for byte; the groups the core loads and saves (LoadPollGroups,
// SaveAllGroups) must come back as they were, their entries in the order the
// file's format gives them, and a second save must write the same bytes.
#include "fuzz/FuzzCheck.h"
#include "settings/GroupStore.h"
#include "settings/IniFile.h"
#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"
#include "settings/SettingsFileIO.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>

namespace {

// One folder for the whole run, in memory where there is /dev/shm: every
// save syncs its file. Removed when the run ends.
class TFuzzFolder {
  public:
    TFuzzFolder() {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zurarezi-fuzz-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "a temporary folder is made");
        folder_ = pattern;
    }
    ~TFuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string File(const char* name) const { return (folder_ / name).string(); }

  private:
    std::filesystem::path folder_;
};

void CheckTextRoundTrip(std::string_view input) {
    TIniFile first;
    first.Parse(input);
    const std::string written = first.Text();
    TIniFile second;
    second.Parse(written);
    Require(second.SectionNames() == first.SectionNames(), "the sections read back");
    Require(second.Text() == written, "the text written again is the same", written);
}

struct TLoaded {
    TIniSetup setup;
    TGroupStore store;
    TPollGroupTable table;
};

std::string Save(TLoaded& loaded, const std::string& path) {
    Require(loaded.store.SaveAllGroups(loaded.setup, path, loaded.table.ExportRecord,
                                       loaded.table.Sections),
            "what was loaded is saved");
    std::string bytes;
    Require(ReadWholeFile(path, bytes) == FileReadResult::Read, "the saved file reads");
    return bytes;
}

// The entries as a save writes them: by site number from 1 to the count. A
// number without entries is an empty key, which loads as one empty entry;
// entries of a number below 1 have no key. So the file's format has it.
TSiteList SavedEntries(const TSiteList& loaded, int32_t totalSites) {
    TSiteList saved;
    for (int32_t n = 1; n <= totalSites; ++n) {
        const size_t before = saved.size();
        for (const TSiteRec& entry : loaded) {
            if (entry.SiteNumber == n)
                saved.push_back(entry);
        }
        if (saved.size() == before)
            saved.push_back({n, "", ""});
    }
    return saved;
}

void CheckSameGroups(TLoaded& a, TLoaded& b, const std::string& saved) {
    Require(b.table.ExportRecord == a.table.ExportRecord, "the group list reads back", saved);
    Require(b.table.Names == a.table.Names, "the group names read back", saved);
    Require(b.table.Sections == a.table.Sections, "the sections read back", saved);
    Require(b.table.Records.size() == a.table.Records.size(), "every group reads back", saved);
    for (size_t i = 0; i < a.table.Records.size(); ++i) {
        const int index = static_cast<int>(i);
        // A save writes "POLL" anew from the count of sites.
        TIniRecord record = a.table.Records[i];
        record.Poll = b.table.Records[i].Poll;
        Require(b.table.Records[i] == record, "the records read back", saved);
        Require(*b.table.SiteLists[i] == SavedEntries(*a.table.SiteLists[i], record.TotalSites),
                "the entries read back", saved);
        const std::string& format = record.Format;
        Require(b.store.GetAsciiOptions(index, format) == a.store.GetAsciiOptions(index, format),
                "the ASCII options read back", saved);
        Require(b.store.GetShefOptions(index) == a.store.GetShefOptions(index),
                "the SHEF options read back", saved);
    }
}

} // namespace

// Loaded, saved and loaded again, twice: the first save may put the entries
// in the order of the format; from then on nothing changes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TFuzzFolder folder;
    static const std::string path = folder.File("ZURarezi.NFG");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckTextRoundTrip(input);

    Require(ReplaceFileContents(path, input), "the input is written");
    TLoaded first;
    if (!LoadPollGroups(first.setup, first.store, path, first.table))
        return 0;
    std::string saved = Save(first, path);
    TLoaded second;
    Require(LoadPollGroups(second.setup, second.store, path, second.table), "the saved file loads",
            saved);
    CheckSameGroups(first, second, saved);

    saved = Save(second, path);
    TLoaded third;
    Require(LoadPollGroups(third.setup, third.store, path, third.table), "the saved file loads",
            saved);
    CheckSameGroups(second, third, saved);
    Require(Save(third, path) == saved, "saving again writes the same bytes", saved);
    return 0;
}
