#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The in-memory copy of an INI-style file. Sections and keys keep their
// order and are found without regard to letter case through hash indexes,
// so files with hundreds of groups stay linear to read and write.
//
// What the program does not understand is kept and written back where it
// stood: a UTF-8 byte order mark, comment lines (";"), lines without "=",
// and the lines before the first section heading. Only empty lines go.
class TIniFile {
  public:
    void Parse(std::string_view text);
    // Every line ends with CR LF: other systems read the file.
    std::string Text() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // A key present with an empty value reads as empty, not as the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A new section goes to the end; a key written again keeps its place.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);

    // Starts the section anew at the end of the file, under this spelling,
    // for a writer that writes all of its known keys again. The known keys
    // are dropped; every other line (comments, free text, unknown keys) is
    // held and goes back among the keys as they are written: the lines
    // before the first known key stay first, a run of lines before a known
    // key goes back before the first key written again of those that
    // followed it, and the rest stays at the end of the section.
    void RestartSection(std::string_view section,
                        const std::function<bool(std::string_view key)>& known);

    // The section names in file order, as their headings spell them.
    std::vector<std::string> SectionNames() const;
    // The trimmed non-empty lines before the first section heading.
    const std::vector<std::string>& Preamble() const { return preamble_; }

  private:
    struct Line {
        bool isKey = false;
        std::string key;
        // The whole trimmed text for a line that holds no key.
        std::string value;
    };
    // Lines held by RestartSection until a key that followed them is written.
    struct HeldRun {
        size_t position = 0;
        std::vector<Line> lines;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        std::unordered_map<std::string, size_t> keyIndex;
        std::vector<HeldRun> held;
        // Each known key of the restarted section at its first line there.
        std::unordered_map<std::string, size_t> heldKeyPosition;
    };

    const Section* Find(std::string_view section) const;
    Section& FindOrAdd(std::string_view section);
    static void AddLine(Section& section, Line line);
    static const Line* FindKey(const Section& section, const std::string& lowerKey);
    // Moves the first count held runs among the section's lines.
    static void ReleaseHeld(Section& section, size_t count);

    bool byteOrderMark_ = false;
    std::vector<std::string> preamble_;
    std::list<Section> sections_;
    std::unordered_map<std::string, std::list<Section>::iterator> sectionIndex_;
};
