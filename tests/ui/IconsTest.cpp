/*
 * Checks that each listed icon name has a drawing, that tinting, cut-outs and the disabled state
 * come out right in the pixels, and that an unknown name falls back to a placeholder with a single
 * log line. One shared name list drives both the drawing check and the contact sheet, so a name
 * added there is covered by both. The other tests pick single icons and probe chosen pixels,
 * mostly by alpha, because the background is transparent.
 */
#include "ui/Icons.h"

#include "RenderShots.h"

#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QGridLayout>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Every system image name the screens ask for, gathered from the screens' descriptions.
const QStringList &namesInUse()
{
    // The pieces join into one string that is split at single spaces, so every piece but the last
    // must end with a space. Without it two names would fuse into one unknown name, and a doubled
    // or trailing space would add an empty one. The list is built on the first call and then
    // shared by reference.
    static const QStringList names = QStringLiteral(
        "1.circle.fill 2.circle.fill arrow.clockwise arrow.down arrow.down.doc arrow.left arrow.right arrow.up.circle.fill arrow.up.doc.fill "
        "arrow.uturn.backward.circle.fill bell.badge bell.badge.fill bell.fill bolt.fill books.vertical.fill brain.head.profile "
        "bubble.left.and.bubble.right building.2 chart.bar.fill chart.line.uptrend.xyaxis.circle.fill checkmark checkmark.circle "
        "checkmark.circle.fill checkmark.seal.fill checkmark.square checkmark.square.fill chevron.down chevron.left chevron.right "
        "chevron.up chevron.up.chevron.down circle circle.fill clock.arrow.circlepath clock.badge clock.fill doc.on.clipboard doc.on.doc doc.text "
        "doc.text.fill doc.text.image dollarsign.circle envelope envelope.badge.fill envelope.fill equal.circle.fill "
        "exclamationmark.circle.fill exclamationmark.triangle exclamationmark.triangle.fill hammer.fill hand.thumbsdown "
        "hand.thumbsdown.fill hand.thumbsup.fill hourglass.bottomhalf.filled hourglass.circle.fill info.circle.fill line.3.horizontal "
        "line.3.horizontal.decrease.circle line.3.horizontal.decrease.circle.fill link link.circle.fill linkedin-icon location.fill "
        "lock.fill lock.shield magnifyingglass magnifyingglass.circle.fill message.and.waveform message.and.waveform.fill "
        "message.circle.fill minus.square.fill network note.text paperplane.circle.fill party.popper.fill pause.fill pencil pencil.circle.fill "
        "person.2 person.2.circle.fill person.3 person.3.sequence.fill person.badge.clock person.circle.fill person.crop.circle "
        "person.crop.circle.badge.plus person.crop.circle.fill play.fill plus.circle plus.circle.fill questionmark.circle "
        "questionmark.circle.fill rectangle.portrait.and.arrow.right rectangle.stack.badge.play.fill repeat return.left "
        "shield.checkered sparkles square square.and.arrow.up star star.circle.fill star.fill stop.circle.fill stop.fill table text.cursor timer "
        "tray trash trash.circle.fill trash.fill waveform xmark xmark.circle xmark.circle.fill")
                                         .split(QLatin1Char(' '));
    return names;
}

// Counts pixels more than half opaque, so the faint fringe of smoothed edges is not taken for ink.
int inkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

TEST(IconsTest, EveryNameInUseHasItsOwnDrawing)
{
    for (const QString &name : namesInUse()) {
        // An unknown name is drawn as the placeholder, so finding ink would not prove that the
        // name is known; this check does.
        EXPECT_TRUE(Icons::exists(name)) << name.toStdString();
        const QImage image = Icons::image(name, {32, 32}, Qt::black);
        // Of the 1024 pixels in a 32 by 32 image, between 13 and 1023 must be ink: neither blank
        // nor completely filled.
        EXPECT_GT(inkPixels(image), 12) << name.toStdString() << " draws something";
        EXPECT_LT(inkPixels(image), 32 * 32) << name.toStdString() << " is not a solid block";
    }
}

TEST(IconsTest, ContactSheetForPeopleToLookAt)
{
    QWidget sheet;
    auto *grid = new QGridLayout(&sheet);
    grid->setSpacing(6);
    int index = 0;
    for (const QString &name : namesInUse()) {
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(name, {28, 28}, QColor(0x11, 0x18, 0x27)));
        auto *accent = new QLabel;
        accent->setPixmap(Icons::pixmap(name, {16, 16}, QColor(0xE4, 0x86, 0x5E)));
        auto *caption = new QLabel(name);
        QFont font = caption->font();
        font.setPixelSize(9);
        caption->setFont(font);
        // Six icons go in a row and each takes three grid columns: large, small and caption. Index
        // 13 lands in row 2, columns 3 to 5.
        const int row = index / 6, column = (index % 6) * 3;
        // The labels are made without a parent; adding them to the grid hands them to the sheet,
        // which deletes them and lets findChildren count them below.
        grid->addWidget(icon, row, column);
        grid->addWidget(accent, row, column + 1);
        grid->addWidget(caption, row, column + 2);
        ++index;
    }
    sheet.show();
    EXPECT_EQ(sheet.findChildren<QLabel *>().size(), 3 * namesInUse().size());
    saveShot(&sheet, QStringLiteral("icons_contact_sheet"));
}

TEST(IconsTest, TintsInkAndCutsOutWhite)
{
    const QColor accent(0xE4, 0x86, 0x5E);
    const QImage disc = Icons::image(QStringLiteral("checkmark.circle.fill"), {48, 48}, accent);
    // Middle of the top edge, 3 pixels down: inside the disc and well above the checkmark.
    const QColor edge = disc.pixelColor(24, 3);
    // rgb() ignores the colour's own alpha, so opacity is checked separately on the next line.
    EXPECT_EQ(edge.rgb(), accent.rgb()) << "the filled disc takes the tint";
    EXPECT_GT(edge.alpha(), 200);
    int cutOut = 0;
    // Scans 24 pixels across the middle of row 28, where the checkmark crosses. One nearly clear
    // pixel is enough, so the exact shape may change a little.
    for (int x = 12; x < 36; ++x)
        cutOut += disc.pixelColor(x, 28).alpha() < 60 ? 1 : 0;
    EXPECT_GT(cutOut, 0) << "the checkmark is cut out of the disc";
    EXPECT_EQ(disc.pixelColor(1, 1).alpha(), 0) << "outside the disc stays transparent";
}

TEST(IconsTest, UnknownNameShowsThePlaceholderAndIsLoggedOnce)
{
    SystemLog::shared().clear();
    // A fresh name on every run, because a name already reported earlier in the same process might
    // not be logged again.
    const QString name = QStringLiteral("no.such.symbol.") + QUuid::createUuid().toString(QUuid::Id128);
    const QImage unknown = Icons::image(name, {24, 24}, Qt::black);
    // Asking for the same name at another size must not add a second line: the once applies to the
    // name, not to the image.
    Icons::image(name, {32, 32}, Qt::black);
    EXPECT_EQ(unknown, Icons::image(Icons::fallbackName(), {24, 24}, Qt::black));
    int lines = 0;
    // Entries are matched by the unique name, so unrelated log lines do not disturb the count.
    for (const LogEntry &entry : SystemLog::shared().entries())
        lines += entry.message.contains(name) ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST(IconsTest, IconRendersAtRequestedSizeAndFadesWhenDisabled)
{
    const QIcon icon = Icons::named(QStringLiteral("star.fill"), Qt::red);
    const QImage normal = icon.pixmap(QSize(20, 20)).toImage();
    // Both states come from the same icon; the disabled one must keep at most about half the
    // opacity at the star's centre, where the normal one is nearly solid.
    const QImage disabled = icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(20, 20));
    EXPECT_GT(normal.pixelColor(10, 10).alpha(), 200);
    EXPECT_LT(disabled.pixelColor(10, 10).alpha(), 130);
}

} // namespace
