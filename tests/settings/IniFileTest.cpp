/*
 * Tests TIniFile by parsing text into it, then checking reads, the saved text and edits. Each
 * check builds a fresh file through Parsed, so no case sees another's state. The cases pin down
 * several rules: line endings, case-blind names, first-wins keys and CR LF output with one blank
 * line after each section. Lines that are not understood are carried through a save.
 * RestartSection holds unknown lines so that later WriteString calls put them back around the
 * known keys.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses into a new file and returns it by value, so every case starts from nothing rather than
// adding to an earlier parse.
TIniFile Parsed(const std::string& text) {
    TIniFile file;
    file.Parse(text);
    return file;
}

// One read check: the file text, the section and key asked for, and the value ReadString must give
// with "default" as its fallback.
struct ReadCase {
    std::string text;
    std::string section;
    std::string key;
    std::string expected;
};

TEST(IniFile, ReadingRules) {
    // Spaces and tabs are trimmed around names and values but not inside them, so "  v w  " reads
    // "v w". Only the first = splits, so k=a=b gives a=b. Comments, keys before any section and
    // lines without = never match. The first of two equal keys wins. A later [a] heading adds to
    // [A], and [] names the empty section.
    const std::vector<ReadCase> cases = {
        {"[A]\r\nk=v\r\n", "A", "k", "v"},
        {"[A]\nk=v\n", "A", "k", "v"},
        {"[A]\rk=v\r", "A", "k", "v"},
        {"  [ A ]  \r\n   k  =  v w  \r\n", "A", "k", "v w"},
        {"[A]\r\n\tk\t=\tv\t\r\n", "A", "k", "v"},
        {"[Pollgroup:1]\r\nEnable=YES\r\n", "PollGroup:1", "enable", "YES"},
        {"[pollgroup:1]\r\nenable=yes\r\n", "Pollgroup:1", "Enable", "yes"},
        {"[A]\r\nk=\r\n", "A", "k", ""},
        {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"[A]\r\n;k=comment\r\n", "A", "k", "default"},
        {"k=before any section\r\n[A]\r\n", "A", "k", "default"},
        {"[A]\r\nno equals sign\r\n", "A", "no equals sign", "default"},
        {"[A]\r\nk=first\r\nk=second\r\n", "A", "k", "first"},
        {"[A]\r\nk=one\r\n[B]\r\nj=two\r\n[a]\r\nm=three\r\n", "A", "m", "three"},
        {"[A]\r\nk=v\r\n", "B", "k", "default"},
        {"[A]\r\nk=v\r\n", "A", "x", "default"},
        {"[]\r\nk=v\r\n", "", "k", "v"},
    };
    // The input text goes into the failure message so a failing row can be told apart from the
    // others.
    for (const ReadCase& c : cases)
        EXPECT_EQ(Parsed(c.text).ReadString(c.section, c.key, "default"), c.expected) << c.text;
}

// One round trip: a label for failure output, the text parsed, and the exact text Text() must
// return.
struct TextCase {
    std::string name;
    std::string input;
    std::string expected;
};

TEST(IniFile, WritingKeepsOrderAndUsesCrLf) {
    // Every output line ends in CR LF, and each section is followed by one blank line. Blank lines
    // inside the input are dropped. Lines before the first section are written first with their
    // own blank line. An empty input writes nothing.
    const std::vector<TextCase> cases = {
        {"canonical file unchanged", "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\ny=\r\n\r\n",
         "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\ny=\r\n\r\n"},
        {"line feeds become CR LF and blanks go; comments and the lines before the first "
         "section stay",
         "junk\n[A]\n  ; note\n\n k = v \n[B]\n",
         "junk\r\n\r\n[A]\r\n; note\r\nk=v\r\n\r\n[B]\r\n\r\n"},
        {"a line without = stays in its section", "[A]\r\nfree text\r\nk=v\r\n",
         "[A]\r\nfree text\r\nk=v\r\n\r\n"},
        {"a repeated heading continues its section", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nj=2\r\n",
         "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\n\r\n"},
        {"empty file", "", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Parsed(c.input).Text(), c.expected) << c.name;
}

// Rewriting matches the key case-blind but keeps its first spelling and position, replacing only
// the value; a key the section lacks goes after the existing ones.
TEST(IniFile, RewrittenKeyKeepsItsPlaceAndNewKeysGoLast) {
    TIniFile file = Parsed("[A]\r\nfirst=1\r\nsecond=2\r\n");
    file.WriteString("a", "FIRST", "one");
    file.WriteString("A", "third", "3");
    EXPECT_EQ(file.Text(), "[A]\r\nfirst=one\r\nsecond=2\r\nthird=3\r\n\r\n");
}

// Once erased, the section is gone for both SectionExists and ReadString. Writing to it again
// creates it after the surviving sections, in write order, not back between Export and Other.
TEST(IniFile, RecreatedSectionGoesToTheEnd) {
    TIniFile file = Parsed("[Export]\r\nx=1\r\n[G]\r\nk=v\r\n[Other]\r\ny=2\r\n");
    file.EraseSection("g");
    EXPECT_FALSE(file.SectionExists("G"));
    EXPECT_EQ(file.ReadString("G", "k", "gone"), "gone");
    file.WriteString("G", "k", "new");
    file.WriteString("Z", "z", "1");
    EXPECT_EQ(file.Text(), "[Export]\r\nx=1\r\n\r\n[Other]\r\ny=2\r\n\r\n[G]\r\nk=new\r\n\r\n"
                           "[Z]\r\nz=1\r\n\r\n");
    // Erasing a section that does not exist leaves the file as it was, which the lookups below
    // confirm.
    file.EraseSection("missing");
    EXPECT_TRUE(file.SectionExists("export"));
    EXPECT_TRUE(file.ValueExists("OTHER", "Y"));
    EXPECT_FALSE(file.ValueExists("Other", "x"));
}

TEST(IniFile, KeepsWhatItDoesNotUnderstand) {
    // The byte order mark is taken off before parsing and written back in front of the text; a
    // file of only the mark saves as only the mark, with no blank line.
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<TextCase> cases = {
        {"byte order mark skipped and written back", bom + "[A]\r\nk=v\r\n",
         bom + "[A]\r\nk=v\r\n\r\n"},
        {"byte order mark alone", bom, bom},
        {"comment among the keys stays in its place", "[A]\r\nk=1\r\n; about j\r\nj=2\r\n",
         "[A]\r\nk=1\r\n; about j\r\nj=2\r\n\r\n"},
        {"comment with an equals sign stays a comment", "[A]\r\n;k=old\r\nk=new\r\n",
         "[A]\r\n;k=old\r\nk=new\r\n\r\n"},
        {"comment at the end of a section stays there", "[A]\r\nk=1\r\n; end of A\r\n[B]\r\n",
         "[A]\r\nk=1\r\n; end of A\r\n\r\n[B]\r\n\r\n"},
        {"lines before the first section come first",
         bom + "; written by hand\r\n[Export\r\nTotalPollGroups=2\r\n\r\n[Pollgroup:1]\r\n",
         bom + "; written by hand\r\n[Export\r\nTotalPollGroups=2\r\n\r\n[Pollgroup:1]\r\n\r\n"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Parsed(c.input).Text(), c.expected) << c.name;

    // "[Export" has no closing bracket, so it is no heading. It and the key under it land in the
    // preamble, and Export is no section. The comment ;k=1 inside [A] is not read as a key named
    // ;k.
    const TIniFile file = Parsed(bom + "[Export\r\nTotalPollGroups=2\r\n[A]\r\n;k=1\r\n");
    EXPECT_FALSE(file.SectionExists("Export"));
    EXPECT_EQ(file.Preamble(), (std::vector<std::string>{"[Export", "TotalPollGroups=2"}));
    EXPECT_EQ(file.SectionNames(), std::vector<std::string>{"A"});
    EXPECT_FALSE(file.ValueExists("A", ";k"));
    // With its bracket, the same heading parses as a normal section after the mark.
    EXPECT_EQ(Parsed(bom + "[Export]\r\nk=v\r\n").ReadString("Export", "k", ""), "v");
}

// A byte order mark after stray control bytes, which a save would write
// first, reads the same whether before or after the save.
TEST(IniFile, AByteOrderMarkBehindControlBytesReadsAsWritten) {
    // The zero bytes come before the mark, so the mark is not at the very start of the text.
    const std::string input =
        std::string(3, '\0') + "\xEF\xBB\xBF[Primary Database Settings]\nODBC Username\x1e=reader";
    const TIniFile first = Parsed(input);
    // second is parsed from the text first would save, so equal names, value and text below mean a
    // save and reload change nothing further.
    const TIniFile second = Parsed(first.Text());
    EXPECT_EQ(first.SectionNames(), std::vector<std::string>{"Primary Database Settings"});
    EXPECT_EQ(second.SectionNames(), first.SectionNames());
    EXPECT_EQ(second.ReadString("Primary Database Settings", "ODBC Username", ""), "reader");
    EXPECT_EQ(second.Text(), first.Text());
}

// One restart check: the section before, the known keys written afterwards in that order, and the
// text expected.
struct RestartCase {
    std::string name;
    std::string before;
    std::vector<std::string> written;
    std::string expected;
};

// "a" to "d" are the keys the writer knows; it writes those it names, in order.
TEST(IniFile, RestartedSectionKeepsTheLinesItDoesNotKnow) {
    // RestartSection drops the known keys a to d from S and holds every other line. Each held run
    // of lines goes back just before the known key it preceded, once that key is written. Runs
    // after the last known key stay at the end. A known key not written again is lost, and its run
    // moves on to the next one written.
    const std::vector<RestartCase> cases = {
        {"lines heading the section stay first",
         "[S]\r\n; head\r\nx=1\r\na=1\r\nb=2\r\n",
         {"a", "b"},
         "[S]\r\n; head\r\nx=1\r\na=W\r\nb=W\r\n\r\n"},
        {"a run goes back before the key it stood before",
         "[S]\r\na=1\r\n; about b\r\nOwn=o\r\nb=2\r\nc=3\r\n",
         {"a", "b", "c"},
         "[S]\r\na=W\r\n; about b\r\nOwn=o\r\nb=W\r\nc=W\r\n\r\n"},
        {"keys written in another order take their runs along",
         "[S]\r\nb=2\r\n; about a\r\na=1\r\n",
         {"a", "b"},
         "[S]\r\n; about a\r\na=W\r\nb=W\r\n\r\n"},
        {"a key not written again passes its run to the next one",
         "[S]\r\na=1\r\n; about b\r\nb=2\r\nc=3\r\n",
         {"a", "c"},
         "[S]\r\na=W\r\n; about b\r\nc=W\r\n\r\n"},
        {"lines after the last known key stay last",
         "[S]\r\na=1\r\nContact=Jo\r\n; end\r\n",
         {"a", "b"},
         "[S]\r\na=W\r\nb=W\r\nContact=Jo\r\n; end\r\n\r\n"},
        {"known keys not written again are gone",
         "[S]\r\na=1\r\nd=4\r\n",
         {"a"},
         "[S]\r\na=W\r\n\r\n"},
        {"the section moves to the end under the writer's spelling",
         "[s]\r\na=1\r\nx=1\r\n[T]\r\nk=v\r\n",
         {"a"},
         "[T]\r\nk=v\r\n\r\n[S]\r\na=W\r\nx=1\r\n\r\n"},
        {"a new section", "[T]\r\n", {"b"}, "[T]\r\n\r\n[S]\r\nb=W\r\n\r\n"},
    };
    // Decides which key names RestartSection treats as the writer's and drops; every other line is
    // held.
    const auto known = [](std::string_view key) {
        return key == "a" || key == "b" || key == "c" || key == "d";
    };
    for (const RestartCase& c : cases) {
        TIniFile file = Parsed(c.before);
        file.RestartSection("S", known);
        for (const std::string& key : c.written)
            file.WriteString("S", key, "W");
        EXPECT_EQ(file.Text(), c.expected) << c.name;
    }
}

// Held keys stay readable and present by name without regard to case. A known key the restart
// dropped is absent until written again. In the expected text Own=changed stands ahead of b=B,
// matching the order of the writes.
TEST(IniFile, HeldKeysReadAndWriteByName) {
    TIniFile file = Parsed("[S]\r\na=1\r\n; about b\r\nb=2\r\nOwn=o\r\n");
    file.RestartSection("S", [](std::string_view key) { return key == "a" || key == "b"; });
    EXPECT_EQ(file.ReadString("S", "own", ""), "o");
    EXPECT_TRUE(file.ValueExists("S", "OWN"));
    EXPECT_FALSE(file.ValueExists("S", "b"));
    file.WriteString("S", "a", "A");
    file.WriteString("S", "Own", "changed");
    file.WriteString("S", "b", "B");
    EXPECT_EQ(file.Text(), "[S]\r\na=A\r\n; about b\r\nOwn=changed\r\nb=B\r\n\r\n");
    // Restarting again keeps what is held the same way.
    file.RestartSection("S", [](std::string_view key) { return key == "a" || key == "b"; });
    // After the second restart the held comment and Own come back in the same places around the
    // rewritten keys.
    file.WriteString("S", "a", "1");
    file.WriteString("S", "b", "2");
    EXPECT_EQ(file.Text(), "[S]\r\na=1\r\n; about b\r\nOwn=changed\r\nb=2\r\n\r\n");
}

// Two thousand sections check that case-blind lookup, erase and re-creation stay right at size.
// The expected text is the input with the erased section cut out and its new form appended, so
// every other section keeps its place.
TEST(IniFile, ManySectionsStayIndexed) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "[Pollgroup:" + std::to_string(i) + "]\r\nPOLL=" + std::to_string(i) + "\r\n\r\n";
    TIniFile file = Parsed(text);
    EXPECT_EQ(file.ReadString("POLLGROUP:1999", "poll", ""), "1999");
    EXPECT_EQ(file.ReadString("pollgroup:0", "Poll", ""), "0");
    file.EraseSection("Pollgroup:1000");
    EXPECT_FALSE(file.SectionExists("Pollgroup:1000"));
    EXPECT_EQ(file.ReadString("Pollgroup:1001", "POLL", ""), "1001");
    file.WriteString("Pollgroup:1000", "POLL", "back");
    std::string expected = text;
    const std::string removed = "[Pollgroup:1000]\r\nPOLL=1000\r\n\r\n";
    expected.erase(expected.find(removed), removed.size());
    expected += "[Pollgroup:1000]\r\nPOLL=back\r\n\r\n";
    EXPECT_EQ(file.Text(), expected);
}

} // namespace
