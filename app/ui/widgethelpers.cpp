#include "app/ui/widgethelpers.h"

#include "app/core/apperror.h"

#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace modCommon {
namespace {

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}

QWidget* requireControl(QWidget* control) {
    if (!control) throw AppError::objectNotSet();
    return control;
}

void requireProperty(QWidget* control, const char* name) {
    if (control->metaObject()->indexOfProperty(name) < 0)
        throw AppError(438, QStringLiteral("Object doesn't support this property or method"));
}

void writeProperty(QWidget* control, const char* name, const QVariant& value) {
    requireProperty(control, name);
    if (!control->setProperty(name, value)) throw AppError::typeMismatch();
}

// A tab widget lays itself out again whenever its tab bar asks for another size, and then
// repaints itself whole: the frame around its page, whose long edges the Fusion style fills and
// draws through the raster engine's thread pool, costs more than the tabs. A caption that only
// makes its tab wider or narrower moves nothing but the tab bar, so the tab bar alone is given
// its new size, where the style puts it, and only the band of the tabs is painted again;
// anything more (another height, a corner widget, a page that would move) is left to the tab
// widget.
class CaptionLayout : public QObject {
public:
    explicit CaptionLayout(QTabWidget* tabs) : QObject(tabs), m_tabs(tabs) {
        setObjectName(QStringLiteral("qvCaptionLayout"));
        tabs->installEventFilter(this);
    }
    static CaptionLayout* of(QTabWidget* tabs) {
        if (auto* c = tabs->findChild<CaptionLayout*>(QStringLiteral("qvCaptionLayout"), Qt::FindDirectChildrenOnly))
            return c;
        return new CaptionLayout(tabs);
    }
    // Gives the tab bar its size for its new caption; false when the tab widget has to lay itself out.
    // The layout request the tab bar posted is then answered here too, unless more has changed.
    bool moveTabBarOnly() {
        m_answered = fitTabBar();
        return m_answered;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::LayoutRequest || watched != m_tabs || !m_answered) return false;
        m_answered = false;
        return fitTabBar();
    }

private:
    bool fitTabBar() {
        QTabBar* bar = m_tabs->tabBar();
        QWidget* page = m_tabs->currentWidget();
        if (!bar || !page || !page->parentWidget() || !bar->isVisibleTo(m_tabs) || m_tabs->documentMode() ||
            m_tabs->cornerWidget(Qt::TopLeftCorner) || m_tabs->cornerWidget(Qt::TopRightCorner))
            return false;
        // The tab widget's own view of itself, as it lays itself out.
        QStyleOptionTabWidgetFrame option;
        option.initFrom(m_tabs);
        option.lineWidth = m_tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabs);
        option.shape = bar->shape();
        option.tabBarSize = bar->sizeHint();
        option.leftCornerWidgetSize = option.rightCornerWidgetSize = QSize(0, 0);
        option.tabBarRect = bar->geometry();
        option.selectedTabRect = bar->tabRect(bar->currentIndex()).translated(bar->pos());
        QStyle* style = m_tabs->style();
        const QRect barRect = style->subElementRect(QStyle::SE_TabWidgetTabBar, &option, m_tabs);
        const QRect pageRect = style->subElementRect(QStyle::SE_TabWidgetTabContents, &option, m_tabs);
        if (pageRect != page->parentWidget()->geometry() || barRect.height() != bar->height() ||
            barRect.top() != bar->y())
            return false;
        if (barRect != bar->geometry()) {
            bar->setGeometry(barRect);
            m_tabs->updateGeometry();
        }
        return true;
    }

    QTabWidget* m_tabs;
    bool m_answered = false;
};

} // namespace

void setReadOnly(QWidget* control, bool readOnly, const QColor& backColor) {
    writeProperty(requireControl(control), "readOnly", readOnly);
    // A box that only shows is no Tab stop: the keys pass over it to the next box that takes
    // input. A click still focuses it, so its text can be selected and copied.
    static const char* const kTabPolicy = "qvTabFocusPolicy";
    if (readOnly && (control->focusPolicy() & Qt::TabFocus)) {
        control->setProperty(kTabPolicy, int(control->focusPolicy()));
        control->setFocusPolicy(Qt::ClickFocus);
    } else if (!readOnly && control->property(kTabPolicy).isValid()) {
        control->setFocusPolicy(Qt::FocusPolicy(control->property(kTabPolicy).toInt()));
        control->setProperty(kTabPolicy, QVariant());
    }
    if (!backColor.isValid()) return;
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base, backColor);
    pal.setColor(QPalette::Window, backColor);
    control->setPalette(pal);
}

void setTagText(QWidget* control, const QVariant& value) {
    requireControl(control);
    requireProperty(control, "text");
    const QString text = valueText(value);
    control->setProperty("tag", text);
    writeProperty(control, "text", text);
}

void setTagValue(QWidget* control, const QVariant& value) {
    requireControl(control);
    requireProperty(control, "value");
    // A null would reset or zero the control silently; the old controls refused it.
    if (!value.isValid() || value.isNull()) throw AppError::invalidUseOfNull();
    control->setProperty("tag", valueText(value));
    writeProperty(control, "value", value);
}

QString tagOf(QWidget* control) {
    return requireControl(control)->property("tag").toString();
}

void setTabCaption(QTabWidget* tabs, int index, const QString& caption) {
    if (!tabs || tabs->tabText(index) == caption) return;
    if (!tabs->isVisible()) {
        tabs->setTabText(index, caption);
        return;
    }
    // Through the tab bar: the tab widget's own setter lays the whole widget out and repaints it.
    tabs->tabBar()->setTabText(index, caption);
    CaptionLayout::of(tabs)->moveTabBarOnly();
}

} // namespace modCommon
