// The browse frame's templates, each instantiated whole with stand-in panes, so that the frame's
// probe links their code too: an upward call written in a template (into a feature, the shell)
// leaves an undefined symbol here instead of resolving in the features' programs that use it.
// The stand-ins do nothing; they only give each template a kind of pane to take. They have
// external linkage, so the instantiations are emitted whole rather than dropped as unused.
#include "app/browse/browsehost.h"
#include "app/browse/browsewindow.h"
#include "app/browse/classnavigator.h"
#include "app/browse/classtools.h"
#include "app/browse/itemdialog.h"
#include "app/browse/itempanebase.h"
#include "app/browse/resultlist.h"
#include "app/core/recordid.h"
#include "app/db/sqltext.h"

#include <QString>
#include <QVariant>

namespace browseProbe {

struct ProbeQuery {
    QString QuerySqlBody;
    SqlText QuerySqlWhereOption;
    SqlText QuerySqlWhere() const { return {}; }
    SqlText QuerySql(const QString&) const { return {}; }
    SqlText QuerySqlSum() const { return {}; }
};

} // namespace browseProbe

template class QueryNavigator<browseProbe::ProbeQuery>;

namespace browseProbe {

class ProbeNav : public QueryNavigator<ProbeQuery> {
public:
    using QueryNavigator::QueryNavigator;
    QString GetOrderBy() override { return {}; }

protected:
    void cmdSearch_Click() override {}
    QString nodeKey(const QTreeWidgetItem*) const override { return {}; }
    QVariant nodeTag(const QTreeWidgetItem*) const override { return {}; }
};

class ProbeItem : public ItemPaneBase {
public:
    explicit ProbeItem(QWidget* parent) : ItemPaneBase(parent, "ProbeItem") {}
    void SetStyle() {}
    void Init(bool) {}
    void setClassCode(const QString&, bool) {}

protected:
    void applyReadOnlyLook() override {}
    void loadItem(RecordId) override {}
    void emptyPane() override {}
    QString pictureCaption() const override { return {}; }
    QWidget* firstField() const override { return nullptr; }
    SaveOutcome saveRecord() override { return {}; }
    void markSaved() override {}
    QString deleteRefusal(RecordId) const override { return {}; }
    void deleteRecord(RecordId) override {}
};

using ProbeHost = BrowseHostOf<ProbeNav, ProbeItem>;

class ProbeList : public ResultListOf<ProbeNav, ProbeItem> {
public:
    explicit ProbeList(QWidget* parent) : ResultListOf(parent, QString()) {}
    void RefreshList(bool, ActionMode) override {}
    void SetStyle() {}

protected:
    void tdgList_RowColChange(int) override {}
    void setItemTools() override {}
};

class ProbeDialog : public PaneDialog<ProbeNav, ProbeItem> {
public:
    explicit ProbeDialog(QWidget* parent) : PaneDialog(parent, QString(), QString(), nullptr, 0, 1) {}
};

struct ProbeSave {
    bool saved = false;
    QString question;
    QString warning;
};

} // namespace browseProbe

using namespace browseProbe;

template class BrowseHostOf<ProbeNav, ProbeItem>;
template class BrowseWindow<ProbeNav, ProbeList, ProbeItem>;
template class ResultListOf<ProbeNav, ProbeItem>;
template void ResultListOf<ProbeNav, ProbeItem>::standAfterRefresh<RecordId>(ProbeItem*, bool, int, const RecordId&,
                                                                             Qt::CaseSensitivity);
template void ResultListOf<ProbeNav, ProbeItem>::standAfterRefresh<QString>(ProbeItem*, bool, int, const QString&,
                                                                            Qt::CaseSensitivity);
template void resultList::showRowItem<ProbeHost>(resultList::ShownKey&, ProbeHost*, const db::Recordset*, int, int);
template class PaneDialog<ProbeNav, ProbeItem>;
template void showItemDialog<ProbeDialog, ProbeHost>(ProbeHost*, QWidget*, ActionMode, const QString&);
template ProbeSave saveAsking<ProbeSave, ProbeSave (*)(bool)>(ProbeSave (*)(bool));
template ToolFragment::ToolFragment(const ToolEntry (&)[1]);
template void ItemDialog::setUpPane<1>(QWidget*, const ToolEntry (&)[1]);
