// TExpdata: choosing, opening and closing the output file of each record.

#include "engine/Expdata.h"

#include "engine/ExportFailure.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

void TExpdata::BeginWritingPass() {
    currentFolder_.clear();
}

bool TExpdata::RecordFileName(TimeValue t) {
    if (CurrentOutputName.empty())
        return false;
    size_t slash = CurrentOutputName.rfind('/');
    if (slash == std::string::npos) {
        // A bare file name lies in the current folder, looked up once a pass.
        if (currentFolder_.empty()) {
            std::error_code error;
            currentFolder_ = std::filesystem::current_path(error).string();
            if (currentFolder_.empty() || currentFolder_.back() != '/')
                currentFolder_.push_back('/');
        }
        CurrentOutputName.insert(0, currentFolder_);
        slash = currentFolder_.size() - 1;
    }
    // A folder part that already ends with "/" gets no second one.
    const size_t folderLength =
        slash > 0 && CurrentOutputName[slash - 1] == '/' ? slash : slash + 1;
    const std::string_view namePart = std::string_view(CurrentOutputName).substr(slash + 1);
    if (!dayFile_ || dayFileSource_ != namePart) {
        dayFileSource_.assign(namePart);
        dayFile_.emplace(namePart, "", "");
    }
    const std::string& name = dayFile_->NameFor(t);
    CurrentOutputName.resize(folderLength);
    CurrentOutputName.append(name);
    // The open file answers for itself, without a look-up of its path per record.
    if (outputFile_.IsOpen() && outputFile_.Name() == CurrentOutputName)
        return outputFile_.StillLinked();
    // A file the run writes under a temporary name exists for the run.
    if (journal_.Touched(CurrentOutputName))
        return true;
    std::error_code error;
    if (!std::filesystem::is_directory(CurrentOutputName.substr(0, folderLength), error))
        return false;
    return std::filesystem::exists(CurrentOutputName, error);
}

bool TExpdata::OpenRecordFile(TimeValue t, bool append, std::string& openName, bool& existed) {
    existed = RecordFileName(t);
    if (existed && FileIsOpen && openName == CurrentOutputName)
        return false;
    if (FileIsOpen)
        CloseOutputFile();
    openName = CurrentOutputName;
    FileIsOpen = OpenOutputFile(CurrentOutputName, append);
    return FileIsOpen;
}

bool TExpdata::OpenOutputFile(const std::string& name, bool append) {
    try {
        const TOutputJournal::TTarget target = journal_.Open(name, append);
        if (!outputFile_.Open(target.path, target.append, name))
            throw std::system_error(errno, std::generic_category(), name);
    } catch (const std::system_error& error) {
        OpenSucceeded = false;
        throw TExportFailure(TExportFailure::TKind::OutputOpen,
                             name + ": " + error.code().message());
    }
    return true;
}

// A file that cannot be closed may not hold what was written: the run fails.
void TExpdata::CloseOutputFile() {
    FileIsOpen = false;
    outputFile_.Close();
}

void TExpdata::CommitOutput() {
    CloseOutputFile();
    journal_.Commit();
}

std::string TExpdata::RollbackOutput() {
    outputFile_.Abandon();
    FileIsOpen = false;
    return journal_.Rollback();
}

void TExpdata::FailRun(const std::exception_ptr& error) {
    const std::string problems = RollbackOutput();
    const std::string more = problems.empty() ? std::string() : " (" + problems + ")";
    try {
        std::rethrow_exception(error);
    } catch (const TExportFailure& failure) {
        throw TExportFailure(failure.Kind(), failure.what() + more);
    } catch (const std::exception& failure) {
        throw TExportFailure(TExportFailure::TKind::Other, failure.what() + more);
    } catch (...) {
        throw TExportFailure(TExportFailure::TKind::Other, "unknown error" + more);
    }
}
