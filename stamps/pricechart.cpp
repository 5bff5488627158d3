/*
 * Draws a stamp's two price series as grouped bars or as point-marked lines over a category axis
 * of dates. setPoints and setChartType only store their input and, while the chart is hidden, mark
 * it stale. showEvent, and seriesNames through ensureBuilt, rebuild a stale chart before it is
 * seen or read. Each rebuild drops all series and axes and creates them anew from the stored
 * labels and prices.
 */
#include "stamps/pricechart.h"

#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace {

const QString kMint = QStringLiteral("新票");
const QString kUsed = QStringLiteral("盖销票");

// The category axis keeps only the first of equal labels, so a repeated date gets invisible
// marks to stay a point of its own.
QStringList uniqueLabels(const QStringList& labels) {
    QStringList out;
    for (const QString& label : labels) {
        QString unique = label;
        // Example: the labels a, a, a become a, then a with one zero-width space, then a with two.
        while (out.contains(unique))
            unique += QChar(0x200B);
        out.append(unique);
    }
    return out;
}

} // namespace

PriceChart::PriceChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("chart2DQuotation"));
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setVisible(true);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    rebuild();
}

void PriceChart::setChartType(int type) {
    if (type != kBar && type != kLine) return;
    if (type == m_type) return;
    m_type = type;
    rebuildWhenSeen();
}

void PriceChart::rebuildWhenSeen() {
    if (isVisible())
        rebuild();
    else
        m_stale = true;
}

void PriceChart::ensureBuilt() const {
    // The const cast lets const readers such as seriesNames bring a stale chart up to date before
    // reading it.
    if (m_stale) const_cast<PriceChart*>(this)->rebuild();
}

void PriceChart::showEvent(QShowEvent* e) {
    ensureBuilt();
    QChartView::showEvent(e);
}

void PriceChart::setPoints(const QStringList& labels, const QVector<double>& mint, const QVector<double>& used) {
    m_labels = labels;
    m_mint = mint;
    m_used = used;
    // Resizing to the label count pads short vectors with 0 and cuts long ones, which rebuild
    // relies on when it indexes both by label position.
    m_mint.resize(labels.size());
    m_used.resize(labels.size());
    rebuildWhenSeen();
}

QStringList PriceChart::seriesNames() const {
    ensureBuilt();
    QStringList names;
    const QList<QAbstractSeries*> all = chart()->series();
    for (QAbstractSeries* s : all) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                names.append(set->label());
        } else {
            names.append(s->name());
        }
    }
    return names;
}

void PriceChart::rebuild() {
    m_stale = false;
    QChart* c = chart();
    // removeAllSeries deletes the old series, and the loop removes and deletes each axis, so
    // nothing from the previous build remains attached.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

    auto* categories = new QBarCategoryAxis;
    categories->append(uniqueLabels(m_labels));
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.2f"));
    c->addAxis(categories, Qt::AlignBottom);
    c->addAxis(values, Qt::AlignLeft);

    // The axis always shows 0, and reaches below it for a negative price.
    double top = 0;
    double bottom = 0;
    for (const QVector<double>* prices : {&m_mint, &m_used})
        for (double v : *prices) {
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }

    if (m_type == kBar) {
        auto* series = new QBarSeries;
        auto* mint = new QBarSet(kMint);
        auto* used = new QBarSet(kUsed);
        for (int i = 0; i < m_labels.size(); ++i) {
            mint->append(m_mint[i]);
            used->append(m_used[i]);
        }
        series->append(mint);
        series->append(used);
        c->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(values);
    } else {
        auto* mint = new QLineSeries;
        mint->setName(kMint);
        auto* used = new QLineSeries;
        used->setName(kUsed);
        for (int i = 0; i < m_labels.size(); ++i) {
            // Line points use the label's index as x, which puts them on the category positions.
            mint->append(i, m_mint[i]);
            used->append(i, m_used[i]);
        }
        for (QLineSeries* s : {mint, used}) {
            s->setPointsVisible(true);
            c->addSeries(s);
            s->attachAxis(categories);
            s->attachAxis(values);
        }
    }
    // Example: prices from 0 to 12.5 give a range of 0 to 13.75, which applyNiceNumbers then
    // rounds outward. With no points, or with only zeros, the range is 0 to 1.
    values->setRange(bottom < 0 ? bottom * 1.1 : 0, top > 0 ? top * 1.1 : 1);
    values->applyNiceNumbers();
}
