#include "ScreenAudit.h"

#include "ui/TableColumnMark.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

// A pixel of rounding either way is not a cut.
constexpr double tolerance = 1.5;

QString describe(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QString::fromUtf8(widget->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

QString quoted(const QString &text)
{
    QString flat = text.simplified();
    if (flat.size() > 60)
        flat = flat.left(57) + QStringLiteral("...");
    return QLatin1Char('"') + flat + QLatin1Char('"');
}

bool drawsNothing(char32_t character)
{
    return QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control
        || QChar::category(character) == QChar::Other_Format || QChar::category(character) == QChar::Mark_NonSpacing
        || (character >= 0xFE00 && character <= 0xFE0F);
}

// True when some installed font, the font's own fallbacks included, has a glyph for the character.
bool drawable(char32_t character, const QFont &font)
{
    static QHash<QPair<QString, char32_t>, bool> known;
    const QPair<QString, char32_t> key(font.family(), character);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    bool result = QRawFont::fromFont(font).supportsCharacter(character);
    if (!result) {
        QTextLayout layout(QString::fromUcs4(&character, 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        result = true;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes())
                result = result && glyph != 0;
        }
    }
    known.insert(key, result);
    return result;
}

// Records the texts and shapes a widget paints, where they stand and what clips them, by painting
// the widget onto a device that draws nothing.
class TextRecorder : public QPaintEngine
{
public:
    struct Run
    {
        QString text;
        QFont font;
        QRectF area;
        QRectF clip;
        bool clipped;
    };

    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &path) override { recordShape(path.boundingRect()); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override { recordShape(QPolygonF(QList<QPointF>(points, points + count)).boundingRect()); }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode) override { recordShape(QPolygon(QList<QPoint>(points, points + count)).boundingRect()); }
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawRects(const QRectF *rects, int count) override
    {
        for (int index = 0; index < count; ++index)
            recordShape(rects[index]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int index = 0; index < count; ++index)
            recordShape(rects[index]);
    }
    void drawEllipse(const QRectF &rect) override { recordShape(rect); }
    void drawPoints(const QPointF *, int) override {}

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        const QTransform toDevice = painter()->combinedTransform();
        const QRectF area = toDevice.mapRect(QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        QRegion clip = systemClip();
        bool clipped = !clip.isEmpty();
        if (painter()->hasClipping()) {
            const QRegion painterClip(toDevice.map(painter()->clipPath()).boundingRect().toAlignedRect());
            clip = clipped ? clip.intersected(painterClip) : painterClip;
            clipped = true;
        }
        runs.append({item.text(), item.font(), area, QRectF(clip.boundingRect()), clipped});
    }

    QList<Run> runs;
    // The part of each filled or outlined shape that shows, in the device's coordinates.
    QList<QRectF> shapes;

private:
    void recordShape(const QRectF &bounds)
    {
        const QTransform toDevice = painter()->combinedTransform();
        QRectF shown = toDevice.mapRect(bounds);
        if (painter()->hasClipping())
            shown = shown.intersected(toDevice.map(painter()->clipPath()).boundingRect());
        if (!systemClip().isEmpty())
            shown = shown.intersected(QRectF(systemClip().boundingRect()));
        if (shown.width() > 0 && shown.height() > 0)
            shapes.append(shown);
    }
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QWidget *widget)
        : m_size(widget->size())
        , m_dpiX(widget->logicalDpiX())
        , m_dpiY(widget->logicalDpiY())
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    TextRecorder &recorder() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return int(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    mutable TextRecorder m_engine;
};

// The part of the rectangle (in the widget's coordinates) that the widget's holders let show;
// a holder that scrolls in a direction does not cut in that direction.
QRectF shownPart(const QWidget *widget, QRectF area, QString *cutBy)
{
    const QWidget *child = widget;
    // Once a viewport that scrolls in a direction holds the text, what lies past its edges in that
    // direction comes into view by scrolling: neither it nor any holder above it cuts there.
    bool scrollsSideways = false;
    bool scrollsUpAndDown = false;
    for (const QWidget *holder = widget->parentWidget(); holder && !child->isWindow(); holder = holder->parentWidget()) {
        area.translate(child->pos());
        QRectF bounds(holder->rect());
        // A strip wider than its holder is moved sideways with a scroll bar elsewhere (a table's
        // header row follows the table's scrolling); what it hides, scrolling shows.
        scrollsSideways = scrollsSideways || child->width() > holder->width();
        if (const auto *scroll = qobject_cast<const QAbstractScrollArea *>(holder->parentWidget()); scroll && scroll->viewport() == holder) {
            scrollsSideways = scrollsSideways || scroll->horizontalScrollBar()->maximum() > 0;
            scrollsUpAndDown = scrollsUpAndDown || scroll->verticalScrollBar()->maximum() > 0;
        }
        if (scrollsSideways)
            bounds.setLeft(-1e9), bounds.setRight(1e9);
        if (scrollsUpAndDown)
            bounds.setTop(-1e9), bounds.setBottom(1e9);
        const QRectF shown = area.intersected(bounds);
        if (shown.isEmpty())
            return {};
        if (cutBy->isEmpty() && (shown.width() + tolerance < area.width() || shown.height() + tolerance < area.height()))
            *cutBy = describe(holder);
        area = shown;
        child = holder;
    }
    return area;
}

// Where the label's text lies in the label.
QRectF labelTextArea(const QLabel *label)
{
    const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return QRectF(contents.left(), contents.top(), contents.width(), std::max(contents.height(), label->heightForWidth(label->width()) - 2 * label->margin()));
    const QRect text = label->fontMetrics().boundingRect(contents, int(label->alignment()) | Qt::TextShowMnemonic, label->text());
    return QRectF(text);
}

void auditLabel(const QLabel *label, QStringList &faults)
{
    if (label->text().trimmed().isEmpty())
        return;
    const QString what = describe(label) + QLatin1Char(' ') + quoted(label->text());
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + tolerance)
            faults.append(QStringLiteral("%1: wrapped text needs %2 px of height, has %3").arg(what).arg(needed).arg(label->height()));
    } else {
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width() + tolerance || needed.height() > label->height() + tolerance)
            faults.append(QStringLiteral("%1: text needs %2x%3 px, has %4x%5")
                              .arg(what)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(label->width())
                              .arg(label->height()));
    }
    QString cutBy;
    if (!shownPart(label, labelTextArea(label).intersected(QRectF(label->rect())), &cutBy).isEmpty() && !cutBy.isEmpty())
        faults.append(QStringLiteral("%1: cut by %2").arg(what, cutBy));
}

void auditButton(const QAbstractButton *button, QStringList &faults)
{
    if (button->text().trimmed().isEmpty() || !qobject_cast<const QPushButton *>(button))
        return;
    const QSize needed = button->sizeHint();
    if (needed.width() > button->width() + tolerance)
        faults.append(QStringLiteral("%1 %2: text needs %3 px of width, has %4").arg(describe(button), quoted(button->text())).arg(needed.width()).arg(button->width()));
}

// True when the clip's right edge is that of a viewport the founder can scroll sideways: the
// text goes on past the edge and comes into view with the scroll bar.
bool cutByScrolling(QWidget *root, const QRectF &area, const QRectF &clip)
{
    for (QWidget *under = root->childAt(area.topLeft().toPoint() + QPoint(1, 1)); under && under != root; under = under->parentWidget()) {
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(under->parentWidget());
        if (!scroll || scroll->viewport() != under)
            continue;
        const double viewportRight = under->mapTo(root, QPoint(under->width(), 0)).x();
        if (scroll->horizontalScrollBar()->maximum() > 0 && std::abs(viewportRight - clip.right()) <= 2)
            return true;
    }
    return false;
}

void auditPaintedTexts(QWidget *widget, QStringList &faults)
{
    RecordingDevice device(widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const TextRecorder::Run &run : device.recorder().runs) {
        const QString missing = missingGlyphs(run.text, run.font);
        if (!missing.isEmpty())
            faults.append(QStringLiteral("%1: no font draws %2").arg(quoted(run.text), quoted(missing)));
        // A clip that shows nothing of the text hides it whole; there is no cut text to read.
        const bool cutAcross = run.clipped && !run.clip.isEmpty() && run.area.left() + tolerance >= run.clip.left()
                               && run.area.left() < run.clip.right() && run.area.right() > run.clip.right() + tolerance
                               && !cutByScrolling(widget, run.area, run.clip);
        if (cutAcross)
            faults.append(QStringLiteral("%1: painted text cut at its right edge (%2 of %3 px shown)")
                              .arg(quoted(run.text))
                              .arg(std::lround(run.clip.right() - run.area.left()))
                              .arg(std::lround(run.area.width())));
    }
}

// Where each marked table's header parts and cells stand, in the root's coordinates.
struct TableEdges
{
    QMap<int, int> header;
    QMap<int, int> cells;
};

// Each header of a table stands where its column's cells start, and no column of cells goes
// without a header; a table shows no fault while its header or its rows are not drawn.
void auditHeaders(const QMap<QString, TableEdges> &tables, QStringList &faults)
{
    for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
        const TableEdges &edges = table.value();
        if (edges.header.isEmpty() || edges.cells.isEmpty())
            continue;
        for (auto cell = edges.cells.cbegin(); cell != edges.cells.cend(); ++cell) {
            const auto header = edges.header.constFind(cell.key());
            if (header == edges.header.cend())
                faults.append(QStringLiteral("table %1, column %2: cells at x=%3 have no header").arg(table.key()).arg(cell.key()).arg(cell.value()));
            else if (std::abs(header.value() - cell.value()) > tolerance)
                faults.append(QStringLiteral("table %1, column %2: header at x=%3, its cells at x=%4")
                                  .arg(table.key())
                                  .arg(cell.key())
                                  .arg(header.value())
                                  .arg(cell.value()));
        }
    }
}

// Every bar, badge or button a row paints stands inside one of its columns' cells, as the
// header's columns show them. A shape that covers a whole cell belongs to the row: its frame,
// background or a shimmer sweeping across it.
void auditPaintedShapes(QWidget *widget, const QString &table, const QMap<int, QRect> &cells, QStringList &faults)
{
    if (cells.isEmpty())
        return;
    RecordingDevice device(widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    for (const QRectF &shape : std::as_const(device.recorder().shapes)) {
        const bool ofTheRow = std::any_of(cells.cbegin(), cells.cend(), [&shape](const QRect &cell) {
            return shape.left() <= cell.left() + tolerance && shape.right() + tolerance >= cell.right() + 1;
        });
        if (ofTheRow)
            continue;
        const bool inACell = std::any_of(cells.cbegin(), cells.cend(), [&shape](const QRect &cell) {
            return shape.left() + tolerance >= cell.left() && shape.right() <= cell.right() + 1 + tolerance;
        });
        if (!inACell) {
            faults.append(QStringLiteral("table %1: a shape painted at x=%2..%3 stands in no column")
                              .arg(table)
                              .arg(std::lround(shape.left()))
                              .arg(std::lround(shape.right())));
            return;
        }
    }
}

// The holder that shows the widget's rows: the viewport of the scroll area around it, or the root.
const QAbstractScrollArea *scrollAreaAround(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *inside = widget; inside && inside != root; inside = inside->parentWidget()) {
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(inside->parentWidget());
        if (scroll && scroll->viewport() == inside)
            return scroll;
    }
    return nullptr;
}

// In a window of a common width a table's rows fit: no column goes past the edge of what shows
// them, and they do not scroll sideways.
constexpr int commonWindowWidth = 1440;

void auditRowWidth(QWidget *root, const QWidget *widget, const QString &table, const QMap<int, QRect> &cells, QStringList &faults)
{
    if (cells.isEmpty() || root->width() < commonWindowWidth)
        return;
    const QAbstractScrollArea *scroll = scrollAreaAround(widget, root);
    const QWidget *holder = scroll ? scroll->viewport() : root;
    const int shownRight = holder->mapTo(root, QPoint(holder->width(), 0)).x();
    const int rowRight = widget->mapTo(root, QPoint(cells.last().right() + 1, 0)).x();
    if (rowRight > shownRight + tolerance || (scroll && scroll->horizontalScrollBar()->maximum() > 0))
        faults.append(QStringLiteral("table %1: its rows are wider than the %2 px window, the last column ends at x=%3 of %4")
                          .arg(table)
                          .arg(root->width())
                          .arg(rowRight)
                          .arg(shownRight));
}

void auditColumns(QWidget *root, const QList<QWidget *> &shown, QStringList &faults)
{
    QMap<QString, TableEdges> tables;
    for (QWidget *widget : shown) {
        const TableColumnMark *mark = TableColumnMark::of(widget);
        if (!mark)
            continue;
        const int origin = widget->mapTo(root, QPoint(0, 0)).x();
        const bool header = mark->part() == TableColumnMark::Part::Header;
        QMap<int, int> &edges = header ? tables[mark->table()].header : tables[mark->table()].cells;
        const QMap<int, QRect> cells = mark->cells();
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell) {
            if (!edges.contains(cell.key()))
                edges.insert(cell.key(), origin + cell.value().left());
        }
        if (!header) {
            auditPaintedShapes(widget, mark->table(), cells, faults);
            auditRowWidth(root, widget, mark->table(), cells, faults);
        }
    }
    auditHeaders(tables, faults);
}

} // namespace

QList<PaintedText> paintedTexts(QWidget *widget)
{
    RecordingDevice device(widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<PaintedText> texts;
    for (const TextRecorder::Run &run : device.recorder().runs)
        texts.append({run.text, run.area});
    return texts;
}

QString missingGlyphs(const QString &text, const QFont &font)
{
    QString missing;
    for (char32_t character : text.toUcs4()) {
        if (!drawsNothing(character) && !drawable(character, font))
            missing += QString::fromUcs4(&character, 1);
    }
    return missing;
}

QStringList readingFaults(QWidget *widget)
{
    QStringList faults;
    QList<QWidget *> widgets{widget};
    widgets += widget->findChildren<QWidget *>();
    QList<QWidget *> shown;
    for (QWidget *child : std::as_const(widgets)) {
        if (child != widget && (!child->isVisibleTo(widget) || child->window() != widget->window()))
            continue;
        shown.append(child);
        if (const auto *label = qobject_cast<const QLabel *>(child))
            auditLabel(label, faults);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(child))
            auditButton(button, faults);
    }
    auditColumns(widget, shown, faults);
    auditPaintedTexts(widget, faults);
    faults.removeDuplicates();
    return faults;
}

}
