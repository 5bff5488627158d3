// The price chart of the stamp pane: a stamp's mint and used market prices over the quotation
// sets, oldest first, one point per set labelled with the set's date, as bars or as lines.
#pragma once

#include <QStringList>
#include <QVector>
#include <QtCharts/QChartView>

class PriceChart : public QChartView {
    Q_OBJECT
public:
    enum ChartType : int { kBar = 0, kLine = 1 };

    explicit PriceChart(QWidget* parent = nullptr);

    // 0 bars, 1 lines; any other value leaves the chart as it is. The type holds until changed,
    // whatever points come later.
    void setChartType(int type);
    int chartType() const { return m_type; }

    // One point per label; mint and used hold as many values as there are labels (missing values
    // count as 0). No labels leave the chart with its two series and no points.
    void setPoints(const QStringList& labels, const QVector<double>& mint, const QVector<double>& used);
    void clearPoints() { setPoints({}, {}, {}); }

    int pointCount() const { return int(m_labels.size()); }
    const QStringList& labels() const { return m_labels; }
    QStringList seriesNames() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Builds the chart now where it is seen; a hidden one (its tab not chosen) when it is shown,
    // so a stamp's pane loads without building a chart nobody sees.
    void rebuildWhenSeen();
    void rebuild();
    void ensureBuilt() const;

    int m_type = kBar;
    QStringList m_labels;
    QVector<double> m_mint;
    QVector<double> m_used;
    bool m_stale = false; // the points or the type changed since the chart was built
};
