#include "app/window/TestQryForm.h"

#include "app/window/ModalFacade.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

TTestQryform::TTestQryform(QWidget* parent, std::string folder,
                           const std::vector<std::string>& queries, TStamp stamp)
    : QDialog(parent), folder_(std::move(folder)), stamp_(std::move(stamp)) {
    setObjectName("TTestQryform");
    setWindowTitle("Database Queries");
    setSizeGripEnabled(true);

    memo_ = new QPlainTextEdit;
    memo_->setObjectName("memoQueries");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Queries read best with their columns lined up.
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList lines{QString()};
    for (const std::string& query : queries)
        lines << QString::fromStdString(query);
    memo_->setPlainText(lines.join('\n'));

    auto* save = new QPushButton("Save");
    save->setObjectName("btnSave");
    auto* close = new QPushButton("Close");
    close->setObjectName("btnClose");
    connect(save, &QPushButton::clicked, this, &TTestQryform::Save);
    connect(close, &QPushButton::clicked, this, &TTestQryform::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

std::vector<std::string> TTestQryform::Lines() const {
    std::vector<std::string> lines;
    for (const QString& line : memo_->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

void TTestQryform::InsertFirst(const std::string& message) {
    QTextCursor cursor(memo_->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QString::fromStdString(stamp_() + "    " + message) + '\n');
}

bool TTestQryform::WriteLines(const std::string& file) const {
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    if (stream == nullptr)
        return false;
    bool written = true;
    for (const std::string& line : Lines()) {
        const std::string text = line + "\r\n";
        written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() && written;
    }
    written = std::fflush(stream) == 0 && written;
    return std::fclose(stream) == 0 && written;
}

void TTestQryform::Save() {
    InsertFirst("Saving...  Please wait.");
    const std::optional<std::string> file = TModalFacade::SaveFile(
        this, {}, folder_, "txt files (*.txt)|*.txt|All files (*.*)|*.*", "txt");
    if (!file)
        return;
    const std::filesystem::path folder = std::filesystem::path(*file).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
        !std::filesystem::create_directory(folder, error)) {
        TModalFacade::ShowError(this, "Unable to create " + *file);
        return;
    }
    InsertFirst(WriteLines(*file) ? "Saving complete." : "ERROR! Unable to save to Query file.");
}
