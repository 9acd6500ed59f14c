#include "app/core/Version.h"

#include "app/core/Commit.h"

std::string VersionText(const std::string& program) {
    std::string text = program + " " + ZURAREZI_PROJECT_VERSION;
    const std::string commit = ZURAREZI_COMMIT;
    if (!commit.empty())
        text += " (commit " + commit + ")";
    return text;
}
