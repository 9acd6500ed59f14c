#pragma once

#include <string>
#include <string_view>

// The one output text file of the export writers. Lines end with CR LF. Lines
// are collected and written in large blocks; a failed write raises an error
// with the system's own text.
class TOutputTextFile {
  public:
    TOutputTextFile() = default;
    TOutputTextFile(const TOutputTextFile&) = delete;
    TOutputTextFile& operator=(const TOutputTextFile&) = delete;
    ~TOutputTextFile();

    // Appends to an existing file or creates (or empties) it; false, with
    // errno set, when the file cannot be opened. The file is written at path
    // and known by name, which may differ while it is written under a
    // temporary name.
    bool Open(const std::string& path, bool append, const std::string& name);
    bool IsOpen() const { return descriptor_ >= 0; }
    const std::string& Name() const { return name_; }
    // False once the open file was found without a name in its folder. It is
    // looked at whenever a block of lines goes out, not for every line.
    bool StillLinked() const { return IsOpen() && linked_; }

    void WriteLine(std::string_view line);
    void Flush();
    // Writes what is pending and closes; a failure raises the system's error.
    void Close();
    // Closes without writing what is pending.
    void Abandon();

  private:
    void WriteOut();

    int descriptor_ = -1;
    bool linked_ = false;
    std::string name_;
    std::string pending_;
};
