#pragma once

#include <cstdint>
#include <string>

class TUndoLog;

// How the engine's runs read and where they write.
struct TEngineOptions {
    // How many rows a data query reads at a time, a page per query; 0, the
    // default, shares a budget of rows among the queries a run keeps open.
    int64_t QueryPageRows = 0;
    // Where every run announces its file changes before making them; none by default.
    TUndoLog* UndoLog = nullptr;
    // The folder under which a relative output path lies, ending with "/";
    // without one, the current folder.
    std::string HomeFolder;
};
