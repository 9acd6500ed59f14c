#include "editor/GroupImage.h"

#include "editor/SiteEntries.h"
#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "support/TextOps.h"

namespace {

bool UsesAsciiOptions(const std::string& upperFormat) {
    return upperFormat == "ASCII" || upperFormat == "EXCEL" || upperFormat == "MIKE11";
}

} // namespace

TGroupImage GroupImage(const TIniRecord& record, const TSiteList* sites, TGroupStore& options,
                       int index) {
    TGroupImage image;
    image.Record = record;
    image.Entries = SiteListEntries(sites, record.TotalSites);
    const std::string format = AsciiUpper(record.Format);
    if (UsesAsciiOptions(format))
        image.Ascii = options.GetAsciiOptions(index, format);
    else if (format == "SHEF")
        image.Shef = options.GetShefOptions(index);
    return image;
}

std::optional<TGroupImage> ReadGroupImage(const TIniSetup& setup, const std::string& section) {
    if (!setup.SectionExists(section))
        return std::nullopt;
    TIniRecord record;
    TSiteList sites;
    setup.ReadGroup(section, record);
    setup.ReadGroupSites(section, record.Poll, sites);
    TGroupStore options;
    const std::string format = AsciiUpper(record.Format);
    if (UsesAsciiOptions(format))
        setup.ReadAsciiOptions(options, section, 0, format);
    else if (format == "SHEF")
        setup.ReadShefOptions(options, section, 0);
    return GroupImage(record, &sites, options, 0);
}

bool SameEdit(const std::optional<TGroupImage>& a, const std::optional<TGroupImage>& b) {
    if (!a || !b)
        return !a && !b;
    TIniRecord left = a->Record;
    TIniRecord right = b->Record;
    left.Start = right.Start;
    left.StartKey = right.StartKey;
    return left == right && a->Entries == b->Entries && a->Ascii == b->Ascii && a->Shef == b->Shef;
}
