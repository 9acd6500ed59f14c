#include "app/window/HelpViewer.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

// The pages live in a static library, whose resources are registered by hand.
static void RegisterHelpPages() {
    Q_INIT_RESOURCE(help);
}

namespace {

constexpr int PageRole = Qt::UserRole;
constexpr int ContentsTab = 0;
constexpr int IndexTab = 1;

struct TIndexEntry {
    const char* keyword;
    const char* page;
};

const std::vector<TIndexEntry>& IndexEntries() {
    static const std::vector<TIndexEntry> entries = {
        {"ASCII format", "formats.html#ascii"},
        {"Command line (zurarezi-cli)", "cli.html"},
        {"Database Queries", "main.html#queries"},
        {"Detail level", "main.html#detail"},
        {"EXCEL format", "formats.html#excel"},
        {"Exit", "main.html#exit"},
        {"Export Data", "export-data.html"},
        {"Keywords for times", "keywords.html"},
        {"Log file", "main.html#log"},
        {"Login", "main.html#database"},
        {"MIKE11 format", "formats.html#mike11"},
        {"Pause and Stop", "main.html#pause"},
        {"Poll groups", "pollgroups.html"},
        {"Second database", "main.html#database"},
        {"Settings file", "pollgroups.html#keys"},
        {"SHEF format", "formats.html#shef"},
        {"Status messages", "main.html#status"},
    };
    return entries;
}

QString PageUrl(const char* page) {
    return QString("qrc:/help/") + page;
}

} // namespace

const std::vector<THelpViewer::TTopic>& THelpViewer::Topics() {
    static const std::vector<TTopic> topics = {
        {2, "What ZURarezi does", "overview.html"},
        {MainWindowContext, "The main window", "main.html"},
        {10, "Exporting data now", "export-data.html"},
        {3, "Poll groups and their settings", "pollgroups.html"},
        {4, "Export formats", "formats.html"},
        {15, "ASCII and EXCEL options", "formats.html#ascii"},
        {16, "SHEF options", "formats.html#shef"},
        {5, "Time keywords", "keywords.html"},
        {6, "The headless program zurarezi-cli", "cli.html"},
    };
    return topics;
}

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName("THelpViewer");
    setWindowTitle("ZU Rarezi Help");
    RegisterHelpPages();

    contents_ = new QTreeWidget;
    contents_->setObjectName("tvwContents");
    contents_->setHeaderHidden(true);
    for (const TTopic& topic : Topics()) {
        auto* item = new QTreeWidgetItem(contents_, QStringList(topic.title));
        item->setData(0, PageRole, PageUrl(topic.page));
    }
    index_ = new QListWidget;
    index_->setObjectName("lbxIndex");
    for (const TIndexEntry& entry : IndexEntries()) {
        auto* item = new QListWidgetItem(entry.keyword, index_);
        item->setData(PageRole, PageUrl(entry.page));
    }
    tabs_ = new QTabWidget;
    tabs_->addTab(contents_, "Contents");
    tabs_->addTab(index_, "Index");

    browser_ = new QTextBrowser;
    browser_->setObjectName("browser");
    browser_->setOpenExternalLinks(true);

    // A click opens the entry again after a link has led elsewhere.
    const auto openTopic = [this](QTreeWidgetItem* item) {
        if (item != nullptr)
            Open(item->data(0, PageRole).toString());
    };
    connect(contents_, &QTreeWidget::currentItemChanged, this, openTopic);
    connect(contents_, &QTreeWidget::itemClicked, this, openTopic);
    const auto openKeyword = [this](QListWidgetItem* item) {
        if (item != nullptr)
            Open(item->data(PageRole).toString());
    };
    connect(index_, &QListWidget::currentItemChanged, this, openKeyword);
    connect(index_, &QListWidget::itemClicked, this, openKeyword);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(860, 560);
    splitter->setSizes({220, 640});
    Open(PageUrl(Topics().front().page));
}

void THelpViewer::Open(const QString& page) {
    browser_->setSource(QUrl(page));
}

void THelpViewer::Present(int tab) {
    tabs_->setCurrentIndex(tab);
    show();
    raise();
    activateWindow();
}

void THelpViewer::ShowContents() {
    Present(ContentsTab);
}

void THelpViewer::ShowIndex() {
    Present(IndexTab);
}

bool THelpViewer::ShowContext(int context) {
    for (const TTopic& topic : Topics()) {
        if (topic.context == context) {
            Open(PageUrl(topic.page));
            Present(ContentsTab);
            return true;
        }
    }
    ShowContents();
    return false;
}

std::string THelpViewer::CurrentPage() const {
    return browser_->source().toString().toStdString();
}
