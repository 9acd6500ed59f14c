/*
 * Parses INI text into ordered sections of lines, answers lookups through lower-cased hash
 * indexes, and writes the text back with CR LF endings. Sections live in a std::list, so the
 * iterators kept in sectionIndex_ stay valid when other sections are erased or added.
 * RestartSection sets a section's unknown lines aside as held runs, and WriteString releases them
 * ahead of the known key they preceded, so lines keep their place relative to the program's keys
 * across a save. A default-constructed object reads as an empty file until Parse runs.
 */
#include "settings/IniFile.h"

#include "settings/IniValues.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Blanks are every control byte and the space, so stray tabs vanish too.
std::string_view Trim(std::string_view text) {
    // Every byte up to 0x20 counts as blank, so a line of only tabs or control bytes trims to
    // empty and is dropped.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

void TIniFile::Parse(std::string_view text) {
    sections_.clear();
    sectionIndex_.clear();
    preamble_.clear();
    // Remembered so that Text puts the mark back first.
    byteOrderMark_ = text.starts_with(ByteOrderMark);
    if (byteOrderMark_)
        text.remove_prefix(ByteOrderMark.size());
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        // A line ends at CR or LF; the steps below skip one CR and then one LF, so CR LF is one
        // break, and LF CR gives an extra empty line, which is dropped.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        // A byte order mark anywhere but first (after stray control bytes,
        // say) is noise too: written back first, it would vanish on reading.
        if (line.starts_with(ByteOrderMark))
            line = Trim(line.substr(ByteOrderMark.size()));
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;

        if (line.empty())
            continue;
        // A heading needs brackets at both ends of the trimmed line, so "[a" is a free line. The
        // name inside is trimmed, so "[ Export ]" names Export.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A heading met again continues the section it names.
            current = &FindOrAdd(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Lines before any heading are kept whole, "=" and all, and are only written back.
        if (current == nullptr) {
            preamble_.emplace_back(line);
            continue;
        }
        size_t equals = line.find('=');
        // A comment stays whole even when it holds "="; a key line splits at its first "=", so
        // "a=b=c" gives key a and value b=c.
        if (line.front() == ';' || equals == std::string_view::npos)
            AddLine(*current, Line{false, {}, std::string(line)});
        else
            AddLine(*current, Line{true, std::string(Trim(line.substr(0, equals))),
                                   std::string(Trim(line.substr(equals + 1)))});
    }
}

std::string TIniFile::Text() const {
    std::string text;
    // Text writes an empty line after the preamble and after each section, and Parse drops empty
    // lines, so parsing Text's output gives back the same lines.
    if (byteOrderMark_)
        text += ByteOrderMark;
    for (const std::string& line : preamble_) {
        text += line;
        text += "\r\n";
    }
    if (!preamble_.empty())
        text += "\r\n";
    auto addLine = [&text](const Line& line) {
        if (line.isKey) {
            text += line.key;
            text += '=';
        }
        text += line.value;
        text += "\r\n";
    };
    for (const Section& section : sections_) {
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const Line& line : section.lines)
            addLine(line);
        // Held runs that were never released go after all written lines, at the end of their
        // section.
        for (const HeldRun& run : section.held) {
            for (const Line& line : run.lines)
                addLine(line);
        }
        text += "\r\n";
    }
    return text;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* found = Find(section);
    // FindKey looks among the written lines first and then among held lines, so a key held by
    // RestartSection still reads.
    return found != nullptr && FindKey(*found, AsciiLower(key)) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const Section* found = Find(section);
    const Line* line = found == nullptr ? nullptr : FindKey(*found, AsciiLower(key));
    return line == nullptr ? std::string(defaultValue) : line->value;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& target = FindOrAdd(section);
    const std::string lower = AsciiLower(key);
    // Only a key new to the section's lines can release held runs; a key already there is
    // overwritten in place.
    if (!target.keyIndex.contains(lower) && !target.held.empty()) {
        // A held key written by name comes back with the lines held before it.
        size_t release = 0;
        // First case: the key is itself a held line, as an unknown key written by name is. Every
        // run up to and including the one that holds it is released.
        for (size_t run = 0; run < target.held.size() && release == 0; ++run) {
            for (const Line& line : target.held[run].lines) {
                if (line.isKey && AsciiLower(line.key) == lower)
                    release = run + 1;
            }
        }
        // Otherwise a known key of the restarted section releases every run whose position is at
        // or before the key's old first line. With runs at positions 2 and 5 and the key first at
        // 4, only the run at 2 is released, so it lands before the key. A key with no old position
        // releases nothing.
        if (release == 0) {
            auto known = target.heldKeyPosition.find(lower);
            while (known != target.heldKeyPosition.end() && release < target.held.size() &&
                   target.held[release].position <= known->second)
                ++release;
        }
        // Released lines are appended before the key is added below, so they stand in front of it.
        ReleaseHeld(target, release);
    }
    auto entry = target.keyIndex.find(lower);
    if (entry != target.keyIndex.end())
        target.lines[entry->second].value = value;
    else
        AddLine(target, Line{true, std::string(key), std::string(value)});
}

void TIniFile::EraseSection(std::string_view section) {
    auto entry = sectionIndex_.find(AsciiLower(section));
    if (entry == sectionIndex_.end())
        return;
    // Erasing one list element leaves the iterators of the other sections in the index valid.
    sections_.erase(entry->second);
    sectionIndex_.erase(entry);
}

void TIniFile::RestartSection(std::string_view section,
                              const std::function<bool(std::string_view key)>& known) {
    std::vector<Line> old;
    // The written lines come first and then any runs still held, so a section restarted twice
    // keeps all of its lines.
    if (auto entry = sectionIndex_.find(AsciiLower(section)); entry != sectionIndex_.end()) {
        Section& previous = *entry->second;
        old = std::move(previous.lines);
        for (HeldRun& run : previous.held) {
            for (Line& line : run.lines)
                old.push_back(std::move(line));
        }
        // Erased and then added again, so the fresh section goes to the end of the file under the
        // spelling given here.
        sections_.erase(entry->second);
        sectionIndex_.erase(entry);
    }
    Section& fresh = FindOrAdd(section);
    std::vector<Line> run;
    bool leading = true;
    // Example: the old lines ";c", "Format=x", ";d", "Interval=1" and ";e" put ";c" at the head
    // and hold ";d" at position 3, which is released when Interval (old position 3) is written.
    // ";e" is held at position 5, past every known key, so it stays at the end.
    for (size_t i = 0; i < old.size(); ++i) {
        Line& line = old[i];
        if (!line.isKey || !known(line.key)) {
            run.push_back(std::move(line));
            continue;
        }
        // try_emplace keeps the first line of a known key that is repeated in the old section.
        fresh.heldKeyPosition.try_emplace(AsciiLower(line.key), i);
        if (leading) {
            // What heads the section stays at its head.
            for (Line& kept : run)
                AddLine(fresh, std::move(kept));
        } else if (!run.empty()) {
            // The position is the old index of the known key that ended the run; WriteString
            // compares it with the old position of the key being written.
            fresh.held.push_back(HeldRun{i, std::move(run)});
        }
        run.clear();
        leading = false;
    }
    if (!run.empty()) {
        if (leading) {
            for (Line& kept : run)
                AddLine(fresh, std::move(kept));
        } else {
            // A trailing run takes the old size as its position, beyond every known key, so no
            // known key releases it and Text writes it last.
            fresh.held.push_back(HeldRun{old.size(), std::move(run)});
        }
    }
}

std::vector<std::string> TIniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

const TIniFile::Section* TIniFile::Find(std::string_view section) const {
    auto entry = sectionIndex_.find(AsciiLower(section));
    return entry == sectionIndex_.end() ? nullptr : &*entry->second;
}

TIniFile::Section& TIniFile::FindOrAdd(std::string_view section) {
    std::string lower = AsciiLower(section);
    auto entry = sectionIndex_.find(lower);
    if (entry != sectionIndex_.end())
        return *entry->second;
    sections_.push_back(Section{std::string(section), {}, {}, {}, {}});
    // The index holds the list iterator, which stays valid for as long as the section exists.
    sectionIndex_.emplace(std::move(lower), std::prev(sections_.end()));
    return sections_.back();
}

void TIniFile::AddLine(Section& section, Line line) {
    // Of keys repeated in one section the first is the one read and written.
    if (line.isKey)
        section.keyIndex.try_emplace(AsciiLower(line.key), section.lines.size());
    // The index is taken before the push, so it is this line's own position; a later duplicate of
    // the key is kept and written back but never found.
    section.lines.push_back(std::move(line));
}

const TIniFile::Line* TIniFile::FindKey(const Section& section, const std::string& lowerKey) {
    auto entry = section.keyIndex.find(lowerKey);
    if (entry != section.keyIndex.end())
        return &section.lines[entry->second];
    // Held lines are searched one by one, so a read sees an unknown key before it is released.
    for (const HeldRun& run : section.held) {
        for (const Line& line : run.lines) {
            if (line.isKey && AsciiLower(line.key) == lowerKey)
                return &line;
        }
    }
    return nullptr;
}

void TIniFile::ReleaseHeld(Section& section, size_t count) {
    for (size_t run = 0; run < count; ++run) {
        for (Line& line : section.held[run].lines)
            AddLine(section, std::move(line));
    }
    // count may be 0, which erases nothing; it must not exceed held.size(), which WriteString
    // keeps to.
    section.held.erase(section.held.begin(), section.held.begin() + static_cast<long>(count));
}
