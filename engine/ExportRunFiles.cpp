// TExportRun: choosing, opening and closing the output file of each record.

#include "engine/ExportRun.h"

#include "engine/GroupSettings.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

void TExportRun::BeginWritingPass() {
    relativeBase_.clear();
}

bool TExportRun::RecordFileName(const std::string& pattern, TimeValue t) {
    outputName_ = pattern;
    if (outputName_.empty())
        return false;
    if (outputName_.front() != '/') {
        // Every program resolves a relative path against the suite's home
        // folder, so that the desktop program and the service write one file.
        if (relativeBase_.empty()) {
            std::error_code error;
            relativeBase_ = options_.HomeFolder.empty()
                                ? std::filesystem::current_path(error).string()
                                : options_.HomeFolder;
            if (relativeBase_.empty() || relativeBase_.back() != '/')
                relativeBase_.push_back('/');
        }
        outputName_.insert(0, relativeBase_);
    }
    const size_t slash = outputName_.rfind('/');
    // A folder part that already ends with "/" gets no second one.
    const size_t folderLength = slash > 0 && outputName_[slash - 1] == '/' ? slash : slash + 1;
    const std::string_view namePart = std::string_view(outputName_).substr(slash + 1);
    if (!dayFile_ || dayFileSource_ != namePart) {
        dayFileSource_.assign(namePart);
        dayFile_.emplace(namePart, "", "");
    }
    const std::string& name = dayFile_->NameFor(t, record_.Use24Hour);
    outputName_.resize(folderLength);
    outputName_.append(name);
    // The open file answers for itself, without a look-up of its path per record.
    if (outputFile_.IsOpen() && outputFile_.Name() == outputName_)
        return outputFile_.StillLinked();
    // A file the run writes under a temporary name exists for the run.
    if (journal_.Touched(outputName_))
        return true;
    std::error_code error;
    if (!std::filesystem::is_directory(outputName_.substr(0, folderLength), error))
        return false;
    return std::filesystem::exists(outputName_, error);
}

bool TExportRun::OpenRecordFile(const std::string& pattern, TimeValue t, bool append,
                                std::string& openName, bool& existed) {
    existed = RecordFileName(pattern, t);
    const bool open = existed && fileIsOpen_ && openName == outputName_;
    if (!open) {
        if (fileIsOpen_)
            CloseOutputFile();
        openName = outputName_;
        fileIsOpen_ = OpenOutputFile(outputName_, append);
    }
    openSucceeded_ = fileIsOpen_;
    return !open && fileIsOpen_;
}

bool TExportRun::OpenOutputFile(const std::string& name, bool append) {
    try {
        const TOutputJournal::TTarget target = journal_.Open(name, append);
        if (!outputFile_.Open(target.path, target.append, name))
            throw std::system_error(errno, std::generic_category(), name);
    } catch (const std::system_error& error) {
        openSucceeded_ = false;
        throw TExportFailure(TExportFailure::TKind::OutputOpen,
                             name + ": " + error.code().message());
    }
    return true;
}

// A file that cannot be closed may not hold what was written: the run fails.
void TExportRun::CloseOutputFile() {
    fileIsOpen_ = false;
    outputFile_.Close();
}

void TExportRun::CommitOutput() {
    CloseOutputFile();
    journal_.Commit();
}

TResult TExportRun::RollbackOutput() {
    outputFile_.Abandon();
    fileIsOpen_ = false;
    return journal_.Rollback();
}

TExportResult TExportRun::FailedResult(const std::exception_ptr& error) {
    const TResult rollback = RollbackOutput();
    const std::string more = rollback.Ok() ? std::string() : " (" + rollback.Reason() + ")";
    TExportResult result = Result();
    // Whatever the driver made of its cancelled call, the operator ended the
    // run; files that could not be put back make it a failure all the same.
    if (report_.CancelRequested() && rollback.Ok()) {
        result.Failure.emplace(TExportFailure::TKind::Cancelled, TRunReport::CancelledCause);
        return result;
    }
    try {
        std::rethrow_exception(error);
    } catch (const TExportFailure& failure) {
        result.Failure.emplace(failure.Kind(), failure.what() + more);
    } catch (const std::exception& failure) {
        result.Failure.emplace(TExportFailure::TKind::Other, failure.what() + more);
    }
    return result;
}
