#include "app/window/SiteSensorFrame.h"

#include "app/window/FormWidgets.h"
#include "app/window/Icons.h"
#include "editor/EditorPrompts.h"
#include "editor/GroupEditor.h"
#include "editor/SiteSelection.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tree item's node, kept beside the item while the tree stands.
constexpr int NodeRole = Qt::UserRole;

QPushButton* IconButton(const char* name, const char* icon, QStyle::StandardPixmap fallback,
                        const char* hint) {
    auto* button = Named(new QPushButton, name, hint);
    button->setIcon(SetIcon(icon, fallback));
    button->setAccessibleName(hint);
    return button;
}

// The place of an item in its tree: its index under each parent, from the top.
QString ItemPlace(QTreeWidgetItem* item) {
    QStringList indexes;
    for (; item != nullptr; item = item->parent()) {
        QTreeWidgetItem* parent = item->parent();
        const int index = parent != nullptr ? parent->indexOfChild(item)
                                            : item->treeWidget()->indexOfTopLevelItem(item);
        indexes.prepend(QString::number(index));
    }
    return indexes.join('/');
}

QTreeWidgetItem* ItemAt(const QTreeWidget& tree, const QString& place) {
    QTreeWidgetItem* item = nullptr;
    for (const QString& text : place.split('/')) {
        bool number = false;
        const int index = text.toInt(&number);
        if (!number)
            return nullptr;
        item = item == nullptr ? tree.topLevelItem(index) : item->child(index);
        if (item == nullptr)
            return nullptr;
    }
    return item;
}

// The tree whose drag carries the places of the dragged nodes, so that the
// selection list finds them again on the drop.
class TSiteTreeWidget : public QTreeWidget {
  protected:
    QStringList mimeTypes() const override { return {TSiteSensorFrame::NodeDragFormat}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        QStringList places;
        for (QTreeWidgetItem* item : items)
            places << ItemPlace(item);
        auto* mime = new QMimeData;
        mime->setData(TSiteSensorFrame::NodeDragFormat, places.join('\n').toUtf8());
        return mime;
    }
};

// Shows the items that hold the text, the way to them and what lies below
// them; whether any item under parent stays shown.
bool FilterItems(QTreeWidgetItem* parent, const QString& text, bool parentShown) {
    bool anyShown = false;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        const bool holds = item->text(0).contains(text, Qt::CaseInsensitive);
        const bool below = FilterItems(item, text, parentShown || holds);
        const bool shown = parentShown || holds || below;
        item->setHidden(!shown);
        // Found below: opened, so that the finds show.
        if (below && !text.isEmpty())
            item->setExpanded(true);
        anyShown = anyShown || shown;
    }
    return anyShown;
}

} // namespace

TSiteSensorFrame::TSiteSensorFrame(TGroupEditor& editor, TEditorPrompts& prompts, QWidget* parent)
    : QGroupBox("Site-Sensor Selections", parent), editor_(editor), prompts_(prompts) {
    setObjectName("gbxSiteSensor");
    edtFilterFile_ = Named(new QLineEdit, "edtFilterFile",
                           "Filter file: its lines limit the sites and sensors offered.");
    btnFilterFile_ = Named(new QPushButton("Browse..."), "btnFilterFile", "Choose a filter file.");

    cbxView_ = Named(new QComboBox, "cbxView", "How the sites and sensors offered are arranged.");
    edtTreeFilter_ = Named(new QLineEdit, "edtTreeFilter",
                           "Shows only the sites and sensors whose names hold this text.");
    edtTreeFilter_->setPlaceholderText("Find a site or sensor");
    edtTreeFilter_->setClearButtonEnabled(true);
    tvwLeftTree_ = Named(new TSiteTreeWidget, "tvwLeftTree",
                         "Sites and sensors of the database; a double-click adds the selected "
                         "one to the poll group.");
    tvwLeftTree_->setHeaderHidden(true);
    tvwLeftTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwLeftTree_->setMinimumSize(220, 200);
    tvwLeftTree_->setDragEnabled(true);
    tvwLeftTree_->setDragDropMode(QAbstractItemView::DragOnly);
    tvwLeftTree_->installEventFilter(this);
    lbxSiteSensor_ = Named(new QListWidget, "lbxSiteSensor",
                           "Sites and sensors that this poll group exports, in output order.");
    lbxSiteSensor_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbxSiteSensor_->setContextMenuPolicy(Qt::CustomContextMenu);
    lbxSiteSensor_->setMinimumSize(200, 200);
    lbxSiteSensor_->installEventFilter(this);
    lbxSiteSensor_->viewport()->setAcceptDrops(true);
    lbxSiteSensor_->viewport()->installEventFilter(this);

    auto* down =
        IconButton("btnMoveDown", "go-down", QStyle::SP_ArrowDown, "Move the selected entry down.");
    auto* up = IconButton("btnMoveUp", "go-up", QStyle::SP_ArrowUp, "Move the selected entry up.");
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();

    auto* filter = new QHBoxLayout;
    filter->addWidget(LabelFor("Filter File:", edtFilterFile_));
    filter->addWidget(edtFilterFile_, 1);
    filter->addWidget(btnFilterFile_);

    auto* layout = new QGridLayout(this);
    layout->addLayout(filter, 0, 0, 1, 4);
    layout->addWidget(cbxView_, 1, 0);
    layout->addWidget(edtTreeFilter_, 2, 0);
    layout->addWidget(tvwLeftTree_, 3, 0);
    layout->addWidget(MakeListButtons(), 2, 1, 2, 1);
    layout->addWidget(LabelFor("Selected:", lbxSiteSensor_), 1, 2);
    layout->addWidget(lbxSiteSensor_, 2, 2, 2, 1);
    layout->addLayout(order, 2, 3, 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(3, 1);

    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });
    connect(cbxView_, &QComboBox::currentIndexChanged, this, &TSiteSensorFrame::BuildTree);
    connect(edtTreeFilter_, &QLineEdit::textChanged, this, &TSiteSensorFrame::ApplyTreeFilter);
    connect(tvwLeftTree_, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current != nullptr)
            current->setExpanded(true);
    });
    connect(tvwLeftTree_, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand([this](TSiteSelection& s) { return s.Add(SelectedNode()); }); });
    connect(lbxSiteSensor_, &QListWidget::itemDoubleClicked, this, &TSiteSensorFrame::AskDelete);
    MakeListMenu();
}

QWidget* TSiteSensorFrame::MakeListButtons() {
    auto* add = IconButton("btnAdd", "arrow-right", QStyle::SP_ArrowRight,
                           "Add the selected station or sensor.");
    auto* addAll = IconButton("btnAddAll", "arrow-right-double", QStyle::SP_MediaSeekForward,
                              "Add every site and sensor offered.");
    auto* remove =
        IconButton("btnRemove", "arrow-left", QStyle::SP_ArrowLeft, "Remove the selected entries.");
    auto* removeAll = IconButton("btnRemoveAll", "arrow-left-double", QStyle::SP_MediaSeekBackward,
                                 "Remove every entry.");
    auto* buttons = new QWidget;
    auto* layout = new QVBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    for (QPushButton* button : {add, addAll, remove, removeAll})
        layout->addWidget(button);
    layout->addStretch();

    connect(add, &QPushButton::clicked, this, [this] {
        RunCommand([this](TSiteSelection& s) { return s.AddByButton(SelectedNode()); });
    });
    connect(addAll, &QPushButton::clicked, this,
            [this] { RunCommand([this](TSiteSelection& s) { return s.AddAll(roots_); }); });
    connect(remove, &QPushButton::clicked, this, [this] {
        RunCommand([this](TSiteSelection& s) { return s.Remove(SelectedEntries()); });
    });
    connect(removeAll, &QPushButton::clicked, this,
            [this] { RunCommand([](TSiteSelection& s) { return s.RemoveAll(); }); });
    return buttons;
}

void TSiteSensorFrame::FillViews() {
    const QSignalBlocker quiet(cbxView_);
    cbxView_->clear();
    for (TSiteView view : SiteViews)
        cbxView_->addItem(SiteViewIcon(view), SiteViewCaption(view));
    cbxView_->setCurrentIndex(0);
}

int TSiteSensorFrame::Views() const {
    return cbxView_->count();
}

void TSiteSensorFrame::BuildTree() {
    const int choice = cbxView_->currentIndex();
    const TSiteView view =
        choice < 0 ? TSiteView::Stations : SiteViews[static_cast<size_t>(choice)];
    tvwLeftTree_->clear();
    roots_ = BuildSiteTree(catalogue_, view);
    AddTreeItems(nullptr, roots_);
    ApplyTreeFilter();
}

void TSiteSensorFrame::ApplyTreeFilter() {
    const QString text = edtTreeFilter_->text().trimmed();
    FilterItems(tvwLeftTree_->invisibleRootItem(), text, text.isEmpty());
}

bool TSiteSensorFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (watched == tvwLeftTree_)
            return TreeKey(key);
        if (watched == lbxSiteSensor_)
            return ListKey(key);
    }
    if (watched == lbxSiteSensor_->viewport())
        return ListDrop(event);
    return QGroupBox::eventFilter(watched, event);
}

// Enter and Space add the node, as a double-click does.
bool TSiteSensorFrame::TreeKey(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter && key.key() != Qt::Key_Space)
        return false;
    RunCommand([this](TSiteSelection& s) { return s.Add(SelectedNode()); });
    return true;
}

// Delete removes the selected entries, as the remove button does; the entry
// that takes the first one's place is selected, so that Delete goes on.
bool TSiteSensorFrame::ListKey(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Delete)
        return false;
    const std::vector<size_t> selected = SelectedEntries();
    if (selected.empty())
        return true;
    RunCommand([&selected](TSiteSelection& s) { return s.Remove(selected); });
    lbxSiteSensor_->setCurrentRow(
        std::min(static_cast<int>(selected.front()), lbxSiteSensor_->count() - 1));
    return true;
}

bool TSiteSensorFrame::ListDrop(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasFormat(NodeDragFormat)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type != QEvent::Drop)
        return true;
    const QStringList places =
        QString::fromUtf8(drop->mimeData()->data(NodeDragFormat)).split('\n');
    RunCommand([&](TSiteSelection& s) {
        TSelectionChange all;
        for (const QString& place : places) {
            const QTreeWidgetItem* item = ItemAt(*tvwLeftTree_, place);
            if (item == nullptr)
                continue;
            const TSelectionChange change = s.Add(
                reinterpret_cast<const TSiteTreeNode*>(item->data(0, NodeRole).value<quintptr>()));
            all.Changed = all.Changed || change.Changed;
            all.ClearsSaved = all.ClearsSaved || change.ClearsSaved;
        }
        return all;
    });
    return true;
}

void TSiteSensorFrame::AddTreeItems(QTreeWidgetItem* parent,
                                    const std::vector<TSiteTreeNode>& nodes) {
    for (const TSiteTreeNode& node : nodes) {
        auto* item =
            parent == nullptr ? new QTreeWidgetItem(tvwLeftTree_) : new QTreeWidgetItem(parent);
        item->setText(0, QString::fromStdString(node.Text));
        item->setIcon(0, SiteNodeIcon(node.Kind));
        item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
        AddTreeItems(item, node.Children);
    }
}

const TSiteTreeNode* TSiteSensorFrame::SelectedNode() const {
    const QTreeWidgetItem* item = tvwLeftTree_->currentItem();
    if (item == nullptr || !item->isSelected())
        return nullptr;
    return reinterpret_cast<const TSiteTreeNode*>(item->data(0, NodeRole).value<quintptr>());
}

std::vector<size_t> TSiteSensorFrame::SelectedEntries() const {
    std::vector<size_t> selected;
    for (int row = 0; row < lbxSiteSensor_->count(); ++row) {
        if (lbxSiteSensor_->item(row)->isSelected())
            selected.push_back(static_cast<size_t>(row));
    }
    return selected;
}

void TSiteSensorFrame::ShowEntries() {
    const std::vector<std::string>& entries = editor_.Entries();
    // Unchanged, the list keeps its selection and its place.
    bool same = static_cast<size_t>(lbxSiteSensor_->count()) == entries.size();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = lbxSiteSensor_->item(static_cast<int>(i))->text().toStdString() == entries[i];
    if (same)
        return;
    lbxSiteSensor_->clear();
    for (const std::string& entry : entries)
        lbxSiteSensor_->addItem(QString::fromStdString(entry));
}

void TSiteSensorFrame::Move(int step) {
    const std::vector<size_t> selected = SelectedEntries();
    bool moved = false;
    RunCommand([&](TSiteSelection& s) {
        const TSelectionChange change = step < 0 ? s.MoveUp(selected) : s.MoveDown(selected);
        moved = change.Changed;
        return change;
    });
    if (!moved)
        return;
    // The moved entry stays selected, alone, so that it can be moved on.
    lbxSiteSensor_->clearSelection();
    lbxSiteSensor_->setCurrentRow(static_cast<int>(selected.front()) + step);
}

void TSiteSensorFrame::RunCommand(const std::function<TSelectionChange(TSiteSelection&)>& command) {
    editor_.OnSelection(command);
    ShowEntries();
}

void TSiteSensorFrame::AskDelete() {
    if (!prompts_.AskConfirmationYesNo(DeleteSiteSensorQuestion))
        return;
    RunCommand([this](TSiteSelection& s) { return s.Delete(SelectedEntries()); });
}

QMenu* TSiteSensorFrame::MakeListMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuSiteSensor");
    connect(menu->addAction("Add"), &QAction::triggered, this,
            [this] { RunCommand([this](TSiteSelection& s) { return s.Add(SelectedNode()); }); });
    menu->addAction("Save")->setEnabled(false);
    connect(menu->addAction("Delete"), &QAction::triggered, this, [this] {
        AskDelete();
        editor_.MarkChanged();
    });
    connect(menu->addAction("Clear All"), &QAction::triggered, this,
            [this] { RunCommand([](TSiteSelection& s) { return s.RemoveAll(); }); });
    connect(lbxSiteSensor_, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) {
                menu->popup(lbxSiteSensor_->viewport()->mapToGlobal(at));
            });
    return menu;
}
