#pragma once

#include "editor/SiteSelection.h"
#include "editor/SiteTree.h"
#include "editor/StationSensorCache.h"

#include <QGroupBox>

#include <cstddef>
#include <functional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorPrompts;
class TGroupEditor;

// "Site-Sensor Selections": the filter file, the tree of the offered sites
// and sensors in the chosen view, and the shown group's selection list with
// the buttons between and beside them.
class TSiteSensorFrame : public QGroupBox {
    Q_OBJECT

  public:
    TSiteSensorFrame(TGroupEditor& editor, TEditorPrompts& prompts, QWidget* parent = nullptr);

    QLineEdit* FilterFileBox() const { return edtFilterFile_; }
    QPushButton* FilterFileBrowse() const { return btnFilterFile_; }
    QListWidget* SelectionList() const { return lbxSiteSensor_; }
    // The drag format of the tree's nodes: their places in the tree, a line each.
    static constexpr const char* NodeDragFormat = "application/x-zurarezi-site-nodes";

    // The views are offered once the database is connected.
    void FillViews();
    int Views() const;
    TStationSensorCache& Catalogue() { return catalogue_; }
    // Arranges the catalogue as the chosen view's tree; nothing is queried.
    void BuildTree();
    // The selection list as the editor holds it.
    void ShowEntries();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* MakeListButtons();
    // Hides the tree's nodes that neither hold the filter text nor lie on the
    // way to or below one that does.
    void ApplyTreeFilter();
    bool TreeKey(const QKeyEvent& key);
    bool ListKey(const QKeyEvent& key);
    // A drop of the tree's nodes on the selection list adds them.
    bool ListDrop(QEvent* event);
    void AddTreeItems(QTreeWidgetItem* parent, const std::vector<TSiteTreeNode>& nodes);
    const TSiteTreeNode* SelectedNode() const;
    std::vector<size_t> SelectedEntries() const;
    void RunCommand(const std::function<TSelectionChange(TSiteSelection&)>& command);
    // Up (-1) or down (1) by one place.
    void Move(int step);
    void AskDelete();
    QMenu* MakeListMenu();

    TGroupEditor& editor_;
    TEditorPrompts& prompts_;
    TStationSensorCache catalogue_;
    std::vector<TSiteTreeNode> roots_;
    QLineEdit* edtFilterFile_;
    QPushButton* btnFilterFile_;
    QComboBox* cbxView_;
    QLineEdit* edtTreeFilter_;
    QTreeWidget* tvwLeftTree_;
    QListWidget* lbxSiteSensor_;
};
