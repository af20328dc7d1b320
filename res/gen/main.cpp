// Draws every bitmap and icon under res/ and checks the results.
// Usage: make-art <res-folder>   (run with QT_QPA_PLATFORM=offscreen)
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Set once in main from the command line. The writers and the read-back checks resolve their
// relative names against it, so it must be set before any of them runs.
QDir g_res;
// Counts complaints, not distinct faults: makeFont runs again for each label, so one missing
// family adds several. Any non-zero value makes main return 1.
int g_errors = 0;

// Reports a problem and lets the run go on, so one run can list several faults. Callers that
// cannot continue must return by themselves.
void complain(const QString &what)
{
    std::fprintf(stderr, "make-art: %s\n", qPrintable(what));
    ++g_errors;
}

// Fantasy palette: dark reds, gold, deep blue.
const QColor kGoldHi(255, 232, 150);
const QColor kGold(214, 168, 70);
const QColor kGoldLo(128, 86, 26);
const QColor kRed(158, 28, 34);
const QColor kRedDark(92, 16, 24);
const QColor kRedDeep(52, 8, 16);
const QColor kBrown(78, 44, 24);
const QColor kInk(48, 20, 8);
const QColor kCream(252, 244, 226);
const QColor kShadow(20, 4, 8);
// Dark, yet not (0,0,0), the one colour the portal window treats as see-through.
const QColor kWell(8, 10, 26);

const QString kCjkFamily = QStringLiteral("AR PL UMing TW");
const QString kLogoFamily = QStringLiteral("C059");

// A silent fallback font would change the art, so a missing family is an error.
QFont makeFont(const QString &family, int px, bool bold = false)
{
    QFont f(family);
    // Pixels rather than points, so the lettering does not change size with the DPI of the
    // platform plugin.
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    // QFont accepts any family name and substitutes quietly; QFontInfo tells which family was
    // really matched.
    const QString got = QFontInfo(f).family();  // may carry a " [foundry]" suffix
    // "C059" and "C059 [foundry]" pass, while "C059 Bold" does not, because the suffix must begin
    // with a space and a bracket. After a complaint the substitute font is still returned, so
    // drawing continues and the exit code carries the failure.
    if (got != family && !got.startsWith(family + QStringLiteral(" [")))
        complain(QStringLiteral("font \"%1\" not found (got \"%2\")").arg(family, got));
    return f;
}

// Builds a gradient that varies with y alone, since both ends have x = 0. Top and bottom are
// painter coordinates, not relative to the filled shape, and stops run from 0 to 1. Beyond the
// ends the nearest stop's colour continues.
QLinearGradient vertical(qreal top, qreal bottom, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    QLinearGradient g(0, top, 0, bottom);
    for (const auto &[at, c] : stops)
        g.setColorAt(at, c);
    return g;
}

// One radius serves both axes. A radius of 0 gives a plain rectangle, which emblemIcon uses for
// its square variant.
QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// The portal window treats pure black as see-through, so painted pixels must never be (0,0,0).
void liftBlack(QImage &img)
{
    // The image must be in a 32-bit format, because rows are read as QRgb. The test masks off
    // alpha, so black counts whatever its opacity, and it becomes opaque (0,0,1), which the eye
    // cannot tell from black.
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xffffff) == 0)
                line[x] = qRgb(0, 0, 1);
    }
}

// Centres the text in the rectangle. Without a shadow argument the default QColor is invalid and
// the shadow pass is skipped. The painter keeps the font and pen set here, so callers must set
// their own pen afterwards.
void drawLabel(QPainter &p, const QRectF &r, const QString &text, const QFont &font,
               const QColor &colour, const QColor &shadow = QColor())
{
    p.setFont(font);
    if (shadow.isValid()) {
        // The shadow goes first, one pixel right and down, so the label covers most of it.
        p.setPen(shadow);
        p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
    }
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------- writing

QString outPath(const QString &name)
{
    // Creates the parent folder as well, so a fresh res folder needs no bitmaps, png or icon
    // folders beforehand. If that fails, the save that follows fails and is reported there.
    const QString path = g_res.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

// RGB888 has no alpha, so any transparency is lost here. A failed write is reported but does not
// stop the run.
void saveBmp24(const QImage &img, const QString &name)
{
    if (!img.convertToFormat(QImage::Format_RGB888).save(outPath(name), "BMP"))
        complain(QStringLiteral("cannot write ") + name);
}

// Qt's BMP writer always emits 24 bits, so 32-bit files are written here (BI_RGB, opaque alpha).
void saveBmp32(const QImage &img, const QString &name)
{
    const QImage src = img.convertToFormat(QImage::Format_ARGB32);
    // Four bytes per pixel keep each row a multiple of four, so the row padding BMP demands is
    // never needed. A 44x29 button takes 44 * 29 * 4 = 5104 bytes, and its file 5158 with the
    // headers.
    const quint32 pixelBytes = quint32(src.width() * src.height() * 4);
    QByteArray out;
    // These append in little-endian order, as BMP requires, whatever the byte order of the machine
    // running the tool.
    auto u16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto u32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    out.append("BM", 2);
    // File header: total size, reserved zero, then the offset of the pixels. The 14 bytes here and
    // the 40 of the info header below make 54, so adding a field means changing both uses of that
    // number.
    u32(54 + pixelBytes); u32(0); u32(54);
    // The height is written as a positive number, which in BMP means the bottom row comes first;
    // the loop below must therefore run upwards.
    u32(40); u32(quint32(src.width())); u32(quint32(src.height()));
    // One plane, 32 bits, no compression, the pixel size, then the resolution in pixels per metre:
    // 3780 * 0.0254 is about 96 per inch. The last two zeros say there is no palette.
    u16(1); u16(32); u32(0); u32(pixelBytes); u32(3780); u32(3780); u32(0); u32(0);
    for (int y = src.height() - 1; y >= 0; --y) {  // bottom-up rows
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // Bytes go out as blue, green, red, alpha. Alpha is fixed at 255 whatever the source
            // holds, so the file stays opaque even if the source image has an unused alpha byte.
            const char px[4] = {char(qBlue(line[x])), char(qGreen(line[x])), char(qRed(line[x])), char(0xff)};
            out.append(px, 4);
        }
    }
    QFile f(outPath(name));
    // A short write also counts as failure, since write returns the number of bytes accepted, or
    // -1.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        complain(QStringLiteral("cannot write ") + name);
}

// Converting to ARGB32 makes the file 8-bit RGBA even when the picture is opaque, as with
// navyTile. checkFile rejects other PNG layouts.
void savePng(const QImage &img, const QString &name)
{
    if (!img.convertToFormat(QImage::Format_ARGB32).save(outPath(name), "PNG"))
        complain(QStringLiteral("cannot write ") + name);
}

// ---------------------------------------------------------------- portal buttons

struct PortalButton {
    // File name stems: "129" becomes bitmaps/129.bmp. They must be unique across the tables, or a
    // later image overwrites an earlier one.
    const char *normal, *pressed;
    QRect onSkin;      // where the skin shows it; right/bottom exclusive in the table below
    QSize size;        // bitmap size (a few differ by a pixel from the skin slot)
    // Picks the painting routine in portalButton. Cross and Dash share one routine and ignore the
    // label.
    enum Kind { Cross, Dash, Plate, Grey } kind;
    const char *label;
    // Selects the writer in main and the depth checkFile expects, so the two stay in step.
    bool depth32;
};

// QRect built from two points includes both, hence the -1. slot(1058, 71, 1102, 100) is 44 by 29
// with right() equal to 1101, so loops over a slot must use <= right() and <= bottom().
QRect slot(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

// One table drives drawing, saving and checking. A new row needs its slot wholly inside the frame
// outline, or checkSkin complains.
const std::vector<PortalButton> kPortalButtons = {
    {"129", "130", slot(1058, 71, 1102, 100), {44, 29}, PortalButton::Cross, "", true},
    {"133", "134", slot(1000, 71, 1044, 100), {44, 29}, PortalButton::Dash, "", true},
    {"139", "140", slot(981, 115, 1110, 156), {129, 41}, PortalButton::Plate, "客服中心", false},
    {"131", "132", slot(851, 115, 979, 156), {129, 41}, PortalButton::Plate, "粉絲社群", false},
    {"135", "136", slot(175, 115, 306, 156), {130, 41}, PortalButton::Plate, "官方網站", false},
    {"137", "138", slot(307, 115, 437, 156), {131, 41}, PortalButton::Plate, "儲值中心", false},
    {"169", "170", slot(925, 602, 1001, 623), {76, 21}, PortalButton::Grey, "清除緩存", false},
    {"167", "168", slot(1006, 602, 1082, 623), {76, 21}, PortalButton::Grey, "回到首頁", false},
};

// Caption buttons: a red lozenge with a cream glyph.
void paintCaptionButton(QPainter &p, QSize size, bool cross, bool pressed)
{
    // For a 44x29 bitmap the plate runs from 2.5 to 41.5 across and 2.5 to 26.5 down. The margin
    // leaves room for the border and for the shadow, which is shifted by one pixel.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2.5, 2.5, -2.5, -2.5);
    const QPainterPath shape = roundedRect(plate, 6);
    p.fillPath(shape.translated(1, 1), QColor(kShadow.red(), kShadow.green(), kShadow.blue(), 140));
    p.fillPath(shape, pressed
        ? vertical(plate.top(), plate.bottom(), {{0, QColor(104, 18, 24)}, {1, QColor(64, 8, 14)}})
        : vertical(plate.top(), plate.bottom(), {{0, QColor(190, 50, 52)}, {0.5, kRed}, {1, kRedDark}}));
    p.strokePath(shape, QPen(pressed ? kGoldLo : kGold, 1.2));

    // Only the glyph moves when pressed; the plate stays put and darkens, which gives the sunken
    // look.
    const QPointF c = plate.center() + (pressed ? QPointF(1, 1) : QPointF(0, 0));
    QPen glyph(pressed ? QColor(220, 200, 170) : kCream, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(glyph);
    if (cross) {
        const qreal h = 5;
        p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
        p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
    } else {
        p.drawLine(c + QPointF(-6, 0.5), c + QPointF(6, 0.5));
    }
}

// Upper menu buttons: a navy plate with a gold corner.
void paintMenuPlate(QPainter &p, QSize size, const QString &label, bool pressed)
{
    // The half-pixel inset puts the one-pixel border on pixel centres, so its straight sides stay
    // sharp instead of smearing over two pixels.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPainterPath shape = roundedRect(plate, 4);
    p.fillPath(shape, pressed
        ? vertical(plate.top(), plate.bottom(), {{0, QColor(16, 20, 48)}, {1, QColor(8, 10, 28)}})
        : vertical(plate.top(), plate.bottom(), {{0, QColor(44, 54, 108)}, {0.5, QColor(26, 32, 76)}, {1, QColor(14, 18, 46)}}));
    p.strokePath(shape, QPen(pressed ? kGoldLo : QColor(168, 124, 50), 1));

    // Saved so that the clip set next ends with the gold corner and does not cut the bracket or
    // the label.
    p.save();
    // Without the clip the gold triangle would stick out past the rounded corner of the plate.
    p.setClipPath(shape);
    QPainterPath corner;
    corner.moveTo(plate.topLeft());
    corner.lineTo(plate.left() + 16, plate.top());
    corner.lineTo(plate.left(), plate.top() + 16);
    corner.closeSubpath();
    // Across the diagonal the gradient position is (x + y) / 24 from the plate's corner. The
    // triangle's long edge has x + y = 16, so it ends two thirds of the way to the second colour.
    QLinearGradient gold(plate.topLeft(), plate.topLeft() + QPointF(12, 12));
    gold.setColorAt(0, kGoldHi);
    gold.setColorAt(1, pressed ? kGoldLo : kGold);
    p.fillPath(corner, gold);
    p.restore();
    // A thin gold bracket balances the corner.
    p.setPen(QPen(QColor(kGold.red(), kGold.green(), kGold.blue(), pressed ? 110 : 190), 1));
    // The bracket meets three pixels in from the bottom right and runs ten pixels left and seven
    // up.
    const QPointF br = plate.bottomRight() - QPointF(3, 3);
    p.drawLine(br, br - QPointF(10, 0));
    p.drawLine(br, br - QPointF(0, 7));

    // Pressed text moves by one pixel both ways. Lowering just the top edge by one moves the
    // centred label down by half a pixel in both states.
    const QRectF text = plate.translated(pressed ? QPointF(1, 1) : QPointF(0, 0)).adjusted(0, 1, 0, 0);
    drawLabel(p, text, label, makeFont(kCjkFamily, 18, true),
              pressed ? QColor(224, 220, 210) : QColor(255, 255, 255), kShadow);
}

// Lower utility buttons: a small grey plate with a dark label.
void paintGreyPlate(QPainter &p, QSize size, const QString &label, bool pressed)
{
    // With a half-pixel inset the border lies on the outermost pixels, so the skin shows through
    // merely at the rounded corners.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = roundedRect(plate, 3);
    p.fillPath(shape, pressed
        ? vertical(plate.top(), plate.bottom(), {{0, QColor(150, 150, 158)}, {1, QColor(124, 124, 134)}})
        : vertical(plate.top(), plate.bottom(), {{0, QColor(228, 228, 232)}, {0.5, QColor(200, 200, 206)}, {1, QColor(168, 168, 176)}}));
    p.strokePath(shape, QPen(QColor(92, 92, 102), 1));
    const QRectF text = plate.translated(pressed ? QPointF(1, 1) : QPointF(0, 0));
    drawLabel(p, text, label, makeFont(kCjkFamily, 13, true), QColor(30, 26, 36));
}

// Renders one state of a button. The position comes from the skin slot but the dimensions from
// b.size, because the two can differ by a pixel. skinBase must be the skin without buttons, or old
// artwork would show at the corners.
QImage portalButton(const QImage &skinBase, const PortalButton &b, bool pressed)
{
    // Start from the skin underneath so rounded corners blend into it.
    QImage img = skinBase.copy(QRect(b.onSkin.topLeft(), b.size)).convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString label = QString::fromUtf8(b.label);
    switch (b.kind) {
    case PortalButton::Cross: paintCaptionButton(p, b.size, true, pressed); break;
    case PortalButton::Dash: paintCaptionButton(p, b.size, false, pressed); break;
    case PortalButton::Plate: paintMenuPlate(p, b.size, label, pressed); break;
    case PortalButton::Grey: paintGreyPlate(p, b.size, label, pressed); break;
    }
    // Painting has to finish before liftBlack writes to the pixels directly.
    p.end();
    // Blending dark shadows and antialiased edges may yield pure black, so this comes after the
    // last drawing step. checkNoBlack tests the saved file for the same rule.
    liftBlack(img);
    return img;
}

// ---------------------------------------------------------------- portal skin

const QSize kSkinSize(1200, 700);
// 636 by 418 pixels. skinBase paints the well here, and checkSkin demands that the frame covers
// all of it.
const QRect kBrowser = slot(460, 174, 1096, 592);

// Builds the window outline as a union of overlapping shapes, with the notches cut out last. The
// single simplified path serves as mask, clip and rim, so these agree with each other.
QPainterPath frameOutline()
{
    QPainterPath shape = roundedRect(QRectF(150, 40, 980, 620), 28);
    // Corner bosses of radius 20 are centred ten pixels inside the rectangle's corners, so they
    // bulge ten pixels past its sides, to x = 140 and y = 30 at the top left.
    QPainterPath extra;
    for (const QPointF c : {QPointF(160, 50), QPointF(1120, 50), QPointF(160, 650), QPointF(1120, 650)})
        extra.addEllipse(c, 20, 20);
    for (const qreal x : {330.0, 950.0})
        extra.addEllipse(QPointF(x, 40), 18, 12);

    QPainterPath crest;  // rises over the logo
    // The crest's base lies at y = 44, four pixels below the body's top edge at 40. That overlap
    // lets the union fuse them without a seam; the pendant does the same with 656 against 660.
    crest.moveTo(470, 44);
    crest.cubicTo(540, 44, 560, 14, 606, 14);
    crest.lineTo(640, 3);
    crest.lineTo(674, 14);
    crest.cubicTo(720, 14, 740, 44, 810, 44);
    crest.closeSubpath();

    QPainterPath pendant;
    pendant.moveTo(540, 656);
    pendant.cubicTo(590, 656, 600, 684, 640, 684);
    pendant.cubicTo(680, 684, 690, 656, 740, 656);
    pendant.closeSubpath();

    QPainterPath notches;
    // Centred on the side edges at x = 150 and x = 1130, so half of each ellipse bites 16 pixels
    // into the body.
    notches.addEllipse(QPointF(150, 360), 16, 34);
    notches.addEllipse(QPointF(1130, 360), 16, 34);

    // Uniting first removes the inner edges where parts overlap; otherwise the gold rim would be
    // stroked across the middle of the window.
    return shape.united(extra).united(crest).united(pendant).subtracted(notches).simplified();
}

// Pixel-exact inside/outside, without antialiasing, so the window shape is unambiguous.
QImage frameMask(const QPainterPath &frame)
{
    QImage mask(kSkinSize, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the outside must be cleared explicitly.
    mask.fill(0);
    QPainter p(&mask);
    p.fillPath(frame, QColor(255, 255, 255));
    return mask;
}

// The mask must be Grayscale8, one byte per pixel, as frameMask makes it. No bounds are tested, so
// x and y must lie within the mask.
bool inside(const QImage &mask, int x, int y) { return mask.constScanLine(y)[x] > 127; }

// Shrinks a closed path. The stroke is centred on the outline, so a width of 2 * by reaches by
// pixels inwards, and subtracting it moves the edge that far: by = 10 removes a band 20 wide, half
// of it inside.
QPainterPath inset(const QPainterPath &path, qreal by)
{
    QPainterPathStroker s;
    s.setWidth(by * 2);
    s.setJoinStyle(Qt::RoundJoin);
    return path.subtracted(s.createStroke(path)).simplified();
}

// Merges the figure and the rock into one path, so that skinBase can fill it flat and trace a glow
// along the outer edge without lines between body parts. Coordinates are skin pixels.
QPainterPath heroSilhouette()
{
    QPainterPath hero;
    auto add = [&hero](const QPainterPath &part) { hero = hero.united(part); };
    // A bare line has no area to unite, so the stroker turns it into a round-ended bar of the
    // given width.
    auto limb = [&add](QPointF a, QPointF b, qreal width) {
        QPainterPath line(a);
        line.lineTo(b);
        QPainterPathStroker s;
        s.setWidth(width);
        s.setCapStyle(Qt::RoundCap);
        add(s.createStroke(line));
    };

    // The rock under the figure. Its top is at y = 516 where x = 300, and the legs end at y = 520,
    // so their round ends sink into it and the parts join.
    QPainterPath crag(QPointF(160, 600));
    crag.lineTo(160, 566);
    crag.cubicTo(200, 552, 214, 530, 250, 526);
    crag.lineTo(300, 516);
    crag.cubicTo(340, 512, 380, 530, 420, 548);
    crag.lineTo(452, 560);
    crag.lineTo(452, 600);
    crag.closeSubpath();
    add(crag);

    QPainterPath cape(QPointF(280, 316));  // blown to the left, legs stay visible
    cape.cubicTo(246, 380, 214, 450, 190, 506);
    cape.cubicTo(214, 498, 228, 510, 248, 500);
    cape.cubicTo(262, 508, 280, 496, 296, 500);
    cape.cubicTo(300, 440, 306, 370, 312, 318);
    cape.closeSubpath();
    add(cape);

    add(roundedRect(QRectF(290, 306, 34, 112), 10));     // torso
    QPainterPath head;
    head.addEllipse(QPointF(307, 288), 15, 18);
    add(head);
    QPainterPath hood(QPointF(290, 290));
    hood.quadTo(296, 258, 318, 256);
    hood.quadTo(312, 268, 324, 292);
    hood.closeSubpath();
    add(hood);
    for (const QPointF c : {QPointF(288, 316), QPointF(328, 316)}) {
        QPainterPath pauldron;
        pauldron.addEllipse(c, 15, 10);
        add(pauldron);
    }
    limb({298, 414}, {288, 520}, 15);                   // legs
    limb({318, 414}, {334, 520}, 15);
    limb({330, 318}, {370, 266}, 12);                   // sword arm
    limb({286, 320}, {262, 384}, 12);                   // shield arm
    QPainterPath shield;
    shield.addEllipse(QPointF(256, 392), 22, 30);
    add(shield);
    limb({360, 270}, {386, 252}, 6);                    // cross-guard
    // The blade starts at (373, 261), the midpoint of the cross-guard. skinBase draws the glint
    // with its own fixed coordinates, so moving the blade means moving that line too.
    limb({373, 261}, {416, 196}, 7);                    // blade
    return hero.simplified();
}

// Draws a gold setting four pixels wider than the stone, then the stone on top. Both gradients are
// centred up and to the left, so the light seems to come from there. With r = 7 the setting has
// radius 11 and fits the frame's corner bosses of radius 20.
void paintGem(QPainter &p, QPointF c, qreal r)
{
    QPainterPath setting;
    setting.addEllipse(c, r + 4, r + 4);
    QRadialGradient ring(c - QPointF(r, r) * 0.4, r * 2);
    ring.setColorAt(0, kGoldHi);
    ring.setColorAt(1, kGoldLo);
    p.fillPath(setting, ring);
    p.strokePath(setting, QPen(kRedDeep, 1));
    QPainterPath stone;
    stone.addEllipse(c, r, r);
    QRadialGradient glow(c - QPointF(r, r) * 0.35, r * 1.4);
    glow.setColorAt(0, QColor(255, 150, 140));
    glow.setColorAt(0.4, QColor(200, 30, 40));
    glow.setColorAt(1, QColor(70, 6, 14));
    p.fillPath(stone, glow);
}

void paintLogo(QPainter &p)
{
    const QFont font = makeFont(kLogoFamily, 66, true);
    QPainterPath word;
    // The word becomes a path so that it can be outlined and filled with a gradient; it is laid
    // out at the origin and moved afterwards.
    word.addText(0, 0, font, QStringLiteral("Zhalvar"));
    const QRectF box = word.boundingRect();
    // Centres the measured letter shapes on x = 640 and puts their lowest edge at y = 118, so a
    // different font keeps the same place above the subtitle.
    word.translate(640 - box.center().x(), 118 - box.bottom());
    const QRectF placed = word.boundingRect();

    p.fillPath(word.translated(3, 4), QColor(kShadow.red(), kShadow.green(), kShadow.blue(), 200));
    // The fill that follows covers the inner half of this five-pixel stroke, leaving 2.5 pixels of
    // dark outline around the letters.
    p.strokePath(word, QPen(kRedDeep, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(word, vertical(placed.top(), placed.bottom(),
                              {{0, kGoldHi}, {0.45, QColor(240, 196, 96)}, {0.55, kGold}, {1, kGoldLo}}));
    p.strokePath(word, QPen(QColor(255, 240, 190, 110), 0.8));

    // Subtitle with gold rules either side.
    QFont sub = makeFont(kCjkFamily, 22, true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    drawLabel(p, QRectF(500, 128, 280, 30), QStringLiteral("札爾瓦傳奇"), sub, kGoldHi, kShadow);
    p.setPen(QPen(kGold, 1.4));
    for (const qreal dir : {-1.0, 1.0}) {
        // The rules mirror each other about x = 640: the right one runs from 732 to 816, the left
        // one from 548 to 464. The diamond's centre is six pixels further out, so its inner point
        // touches the end of the rule.
        const qreal x0 = 640 + dir * 92, x1 = 640 + dir * 176;
        p.drawLine(QPointF(x0, 143.5), QPointF(x1, 143.5));
        QPainterPath diamond;
        const QPointF tip(x1 + dir * 6, 143.5);
        diamond.moveTo(tip + QPointF(-6, 0));
        diamond.lineTo(tip + QPointF(0, -4));
        diamond.lineTo(tip + QPointF(6, 0));
        diamond.lineTo(tip + QPointF(0, 4));
        diamond.closeSubpath();
        p.fillPath(diamond, kGold);
    }
}

// Everything on the skin except the buttons; pixels outside the frame are blanked later.
QImage skinBase(const QPainterPath &frame)
{
    // Layers are painted from back to front: backdrop, glow, embers, hero, bands, well, rim, gems
    // and logo. Later steps cover the overhang of earlier ones, so their order matters. The first
    // fill covers the whole image, whose pixels start undefined.
    QImage img(kSkinSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.fillRect(img.rect(), vertical(40, 660, {{0, QColor(30, 36, 82)}, {0.5, QColor(18, 22, 58)}, {1, QColor(10, 12, 34)}}));
    p.setPen(QPen(QColor(214, 168, 70, 14), 1));
    // Starting 700 to the left lets diagonals that enter through the left edge reach the lower
    // corner; each line crosses the full height of 700.
    for (int k = -700; k < 1900; k += 28) {  // faint lattice
        p.drawLine(k, 0, k + 700, 700);
        p.drawLine(k, 700, k + 700, 0);
    }

    // Moonlit glow behind the hero.
    QRadialGradient glow(QPointF(300, 330), 190);
    glow.setColorAt(0, QColor(246, 204, 130, 235));
    glow.setColorAt(0.28, QColor(214, 120, 64, 170));
    glow.setColorAt(0.62, QColor(120, 30, 44, 90));
    glow.setColorAt(1, QColor(40, 10, 30, 0));
    // The rectangle stops at x = 460, where the browser well begins, so the glow stays in the left
    // panel.
    p.fillRect(QRect(150, 168, 310, 440), glow);

    quint32 seed = 0x5eed1234u;  // fixed, so embers land in the same place every run
    // A linear congruential generator; the quint32 arithmetic wraps modulo 2^32 by definition.
    // Dropping the low eight bits leaves 24, so the result is at least 0 and below 1.
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) / double(1u << 24); };
    for (int i = 0; i < 40; ++i) {
        const QPointF at(170 + next() * 280, 190 + next() * 380);
        // The radius lies between 0.8 and 2.6, and the opacity below between 60 and 209. Each
        // ember takes four numbers from the sequence, so one more call here would move the embers
        // that follow.
        const qreal r = 0.8 + next() * 1.8;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 110, 60 + int(next() * 150)));
        p.drawEllipse(at, r, r);
    }

    const QPainterPath hero = heroSilhouette();
    p.fillPath(hero, QColor(38, 8, 18));
    p.strokePath(hero, QPen(QColor(250, 170, 90, 90), 1.2));
    p.setPen(QPen(QColor(255, 236, 180, 160), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(377, 259), QPointF(414, 201));  // glint on the blade

    // Header and footer bands.
    p.fillRect(QRect(0, 0, 1200, 166), vertical(0, 166, {{0, QColor(128, 24, 32)}, {0.6, QColor(88, 14, 24)}, {1, QColor(54, 8, 18)}}));
    // The rock reaches down to y = 600, and this band, painted later from 598, hides its bottom
    // edge. Below y = 690 the last colour continues.
    p.fillRect(QRect(0, 598, 1200, 102), vertical(598, 690, {{0, QColor(74, 12, 22)}, {1, QColor(40, 6, 14)}}));
    p.setPen(QPen(kGold, 2));
    p.drawLine(QPointF(0, 165), QPointF(1200, 165));
    p.drawLine(QPointF(0, 598), QPointF(1200, 598));
    p.setPen(QPen(QColor(kGoldHi.red(), kGoldHi.green(), kGoldHi.blue(), 60), 1));
    p.drawLine(QPointF(0, 168.5), QPointF(1200, 168.5));

    // Browser well with a subtle gold border.
    p.fillRect(kBrowser, kWell);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGoldLo, 1));
    // The border runs on pixel centres, from 457.5 to 1098.5 across, leaving two background pixels
    // between it and the well.
    p.drawRect(QRectF(kBrowser).adjusted(-2.5, -2.5, 2.5, 2.5));
    p.setPen(QPen(QColor(kGold.red(), kGold.green(), kGold.blue(), 70), 1));
    p.drawRect(QRectF(kBrowser).adjusted(-4.5, -4.5, 4.5, 4.5));
    // right() and bottom() name the last pixel inside, hence +4 against -3: 1095 + 4 = 1099 is
    // three past the edge at 1096, just as 457 is three before 460.
    for (const QPointF c : {QPointF(kBrowser.left() - 3, kBrowser.top() - 3), QPointF(kBrowser.right() + 4, kBrowser.top() - 3),
                            QPointF(kBrowser.left() - 3, kBrowser.bottom() + 4), QPointF(kBrowser.right() + 4, kBrowser.bottom() + 4)}) {
        QPainterPath d;
        d.moveTo(c + QPointF(-4, 0)); d.lineTo(c + QPointF(0, -4)); d.lineTo(c + QPointF(4, 0)); d.lineTo(c + QPointF(0, 4));
        d.closeSubpath();
        p.fillPath(d, kGold);
    }

    QFont footer = makeFont(kLogoFamily, 14);
    footer.setItalic(true);
    footer.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    drawLabel(p, QRectF(470, 603, 420, 20), QStringLiteral("Zhalvar Online"), footer, QColor(196, 156, 88));

    // Gold rim along the irregular outline.
    p.setClipPath(frame);
    QLinearGradient metal(0, 0, 48, 48);
    // Reflecting repeats the short gold ramp back and forth along the diagonal, which makes the
    // long rim look like polished metal.
    metal.setSpread(QGradient::ReflectSpread);
    metal.setColorAt(0, kGoldHi);
    metal.setColorAt(0.5, kGold);
    metal.setColorAt(1, kGoldLo);
    // The clip removes the outer half of each stroke. Seven pixels of dark edge remain inside, the
    // gold covers the outer 4.5, and a dark line of 2.5 pixels is left. The thin line at an inset
    // of 10 lies clear of both.
    p.strokePath(frame, QPen(kRedDeep, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(frame, QPen(QBrush(metal), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(inset(frame, 10), QPen(QColor(kGold.red(), kGold.green(), kGold.blue(), 150), 1.2));
    // The gems and the logo are drawn unclipped; main later blanks what falls outside the frame
    // mask.
    p.setClipping(false);

    for (const QPointF c : {QPointF(160, 50), QPointF(1120, 50), QPointF(160, 650), QPointF(1120, 650)})
        paintGem(p, c, 7);
    paintGem(p, QPointF(640, 30), 8);
    paintLogo(p);
    return img;
}

// ---------------------------------------------------------------- game title bar

QImage titleGlyph(bool cross, bool golden)
{
    QImage img(28, 27, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, 28, 27);
    p.fillRect(r, golden ? vertical(0, 27, {{0, kGoldHi}, {0.5, kGold}, {1, kGoldLo}})
                         : vertical(0, 27, {{0, QColor(100, 60, 34)}, {1, QColor(56, 30, 16)}}));
    p.setPen(QPen(golden ? kGoldLo : QColor(124, 84, 50), 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

    const QPointF c(14, 13.5);
    // Draws the symbol at an offset, so a dark copy and then the white one can share the same
    // geometry.
    auto glyph = [&](QPointF off, const QColor &colour) {
        p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
        if (cross) {
            p.drawLine(c + off + QPointF(-5.5, -5.5), c + off + QPointF(5.5, 5.5));
            p.drawLine(c + off + QPointF(-5.5, 5.5), c + off + QPointF(5.5, -5.5));
        } else {
            p.drawLine(c + off + QPointF(-6.5, 0.5), c + off + QPointF(6.5, 0.5));
        }
    };
    glyph({1, 1}, golden ? QColor(110, 64, 16, 200) : QColor(20, 8, 4, 160));  // keeps white legible on gold
    glyph({0, 0}, QColor(255, 255, 255));
    return img;
}

// Draws one word plate in its gold or red variant. The 38x18 size is repeated in main's checks,
// and no shadow is passed to drawLabel.
QImage titlePlate(const QString &word, bool golden)
{
    QImage img(38, 18, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, 38, 18);
    p.fillRect(r, golden ? vertical(0, 18, {{0, kGoldHi}, {0.5, QColor(232, 190, 96)}, {1, kGold}})
                         : vertical(0, 18, {{0, QColor(150, 30, 36)}, {1, QColor(84, 12, 20)}}));
    p.setPen(QPen(golden ? kGoldLo : QColor(176, 110, 56), 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    drawLabel(p, r.adjusted(0, 1, 0, 0), word, makeFont(kCjkFamily, 12, true),
              golden ? kInk : QColor(255, 255, 255));
    return img;
}

// ---------------------------------------------------------------- icons

QPainterPath shieldPath()
{
    // Drawn in the 256-unit icon box and symmetric about x = 128, reaching 70 units to each side.
    // It spans y = 42 to 220, so its middle is 131, the pivot emblemIcon scales around.
    QPainterPath s(QPointF(128, 42));
    s.lineTo(198, 66);
    s.lineTo(198, 126);
    s.cubicTo(198, 170, 168, 200, 128, 220);
    s.cubicTo(88, 200, 58, 170, 58, 126);
    s.lineTo(58, 66);
    s.closeSubpath();
    return s;
}

QPainterPath monogramPath()
{
    // The polygon repeats its first point to close the outline.
    QPainterPath z;
    z.addPolygon(QPolygonF({{90, 88}, {166, 88}, {166, 106}, {118, 164}, {166, 164}, {166, 182},
                            {90, 182}, {90, 164}, {138, 106}, {90, 106}, {90, 88}}));
    return z;
}

// Drawn in a 256-unit box and scaled, so every size is rendered directly.
QImage emblemIcon(int size, bool rounded)
{
    // Alpha is needed for the transparent margin around the rounded variant; savePng converts from
    // the premultiplied form.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    // Thin details vanish when small: the five-unit outline is 0.6 pixels wide at size 32 and
    // about 0.9 at 48, so it is left out below 48.
    const bool fine = size >= 48;

    // The rounded form keeps a margin of eight units; the square one fills the whole box and has
    // no transparent corners.
    const QPainterPath square = rounded ? roundedRect(QRectF(8, 8, 240, 240), 46) : roundedRect(QRectF(0, 0, 256, 256), 0);
    QRadialGradient red(QPointF(110, 90), 230);
    red.setColorAt(0, QColor(214, 52, 50));
    red.setColorAt(0.55, QColor(160, 24, 32));
    red.setColorAt(1, QColor(92, 10, 18));
    p.fillPath(square, red);
    if (rounded && fine) {
        p.strokePath(square, QPen(QColor(70, 6, 14), 4));
        p.strokePath(roundedRect(QRectF(22, 22, 212, 212), 34), QPen(QColor(kGold.red(), kGold.green(), kGold.blue(), 170), 3));
    }

    // Small sizes get a slightly larger emblem so it still reads.
    if (!fine) {
        // Moves the shield's centre to the origin, scales, and moves it back, so the emblem grows
        // in place. Its half height goes from 89 to about 99.7 units, still within the box. The
        // background is already painted and keeps its size, while the monogram drawn later grows
        // too.
        p.translate(128, 131);
        p.scale(1.12, 1.12);
        p.translate(-128, -131);
    }
    const QPainterPath shield = shieldPath();
    p.fillPath(shield.translated(0, fine ? 6 : 4), QColor(50, 4, 10, 150));
    QLinearGradient gold(70, 42, 190, 220);
    gold.setColorAt(0, kGoldHi);
    gold.setColorAt(0.5, QColor(230, 184, 84));
    gold.setColorAt(1, QColor(170, 112, 30));
    p.fillPath(shield, gold);
    if (fine) {
        p.strokePath(shield, QPen(QColor(110, 64, 14), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        QPainterPath shine(QPointF(128, 54));
        shine.lineTo(186, 74);
        shine.lineTo(186, 100);
        shine.cubicTo(150, 96, 110, 110, 70, 140);
        shine.lineTo(70, 74);
        shine.closeSubpath();
        p.fillPath(shine, QColor(255, 255, 235, 50));
    }
    p.fillPath(monogramPath(), QColor(124, 14, 22));
    p.end();
    return img;
}

QImage navyTile()
{
    QImage img(38, 30, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const bool upper = y < img.height() / 2;
        // Each half runs from 0 to 1 by itself: rows 0 to 14 above, 15 to 29 below, with a visible
        // step between them. The constants 14 and 15 belong to a height of 30 and must change with
        // it.
        const double t = upper ? y / 14.0 : (y - 15) / 14.0;
        const QColor from = upper ? QColor(50, 62, 112) : QColor(26, 32, 70);
        const QColor to = upper ? QColor(38, 48, 94) : QColor(8, 10, 30);
        // Linear mix of the two colours, cut to whole numbers. Row 7 has t = 0.5 and gives (44,
        // 55, 103).
        const QRgb c = qRgba(int(from.red() + (to.red() - from.red()) * t),
                             int(from.green() + (to.green() - from.green()) * t),
                             int(from.blue() + (to.blue() - from.blue()) * t), 255);
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        std::fill(line, line + img.width(), c);
    }
    return img;
}

// ---------------------------------------------------------------- checks

// Reads the header back, so a wrong writer or format shows up here rather than in the launcher.
void checkFile(const QString &name, QSize size, int bits)
{
    // Opens the file by the same relative name the writers used, so a wrong name in either place
    // is reported as missing.
    QFile f(g_res.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) {
        complain(name + QStringLiteral(": missing"));
        return;
    }
    // 64 bytes cover the fields read below. A shorter file gives fewer bytes, and the size tests
    // in the branches keep the reads within them.
    const QByteArray h = f.read(64);
    const auto *d = reinterpret_cast<const uchar *>(h.constData());
    // Stays invalid if neither format is recognised, so the comparison at the end fails and
    // reports the file.
    QSize got;
    int gotBits = 0;
    if (name.endsWith(QLatin1String(".bmp")) && h.size() >= 30 && h.startsWith("BM")) {
        // Width and height follow the 14-byte file header and the 4-byte header length, hence
        // offset 18. A BMP stored top-down has a negative height and would be rejected.
        got = QSize(qFromLittleEndian<qint32>(d + 18), qFromLittleEndian<qint32>(d + 22));
        gotBits = qFromLittleEndian<quint16>(d + 28);
    } else if (name.endsWith(QLatin1String(".png")) && h.size() >= 26 && h.mid(12, 4) == "IHDR") {
        // PNG numbers are big-endian. The width sits at 16, after the 8-byte signature and the
        // chunk's length and type of four bytes each.
        got = QSize(qFromBigEndian<quint32>(d + 16), qFromBigEndian<quint32>(d + 20));
        gotBits = d[24] == 8 && d[25] == 6 ? 32 : -1;  // 8-bit RGBA
    }
    if (got != size || gotBits != bits)
        complain(QStringLiteral("%1: %2x%3 %4-bit, expected %5x%6 %7-bit").arg(name).arg(got.width()).arg(got.height())
                 .arg(gotBits).arg(size.width()).arg(size.height()).arg(bits));
}

// Stops at the first offending pixel. A file that cannot be loaded gives an empty image and no
// complaint here, so main runs checkFile on the same name first.
void checkNoBlack(const QString &name)
{
    const QImage img = QImage(g_res.filePath(name)).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == 0)
                return complain(QStringLiteral("%1: pure black at %2,%3").arg(name).arg(x).arg(y));
}

// Checks the saved skin against the mask it was cut with: no pure black inside the frame and
// nothing but pure black outside. Then it checks that the frame covers the browser area and the
// button slots.
void checkSkin(const QString &name, const QImage &mask)
{
    const QImage img = QImage(g_res.filePath(name)).convertToFormat(QImage::Format_RGB32);
    // A file that fails to load has an empty size, so it ends here too, before the mask is indexed
    // with the image's coordinates.
    if (img.size() != kSkinSize)
        return complain(name + QStringLiteral(": unreadable"));
    int holes = 0, leaks = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool black = (img.pixel(x, y) & 0xffffff) == 0;
            // Inside the mask black is wrong; outside anything else is. The colour alone then
            // tells which counter to raise.
            if (inside(mask, x, y) ? black : !black)
                ++(black ? holes : leaks);
        }
    if (holes || leaks)
        complain(QStringLiteral("%1: %2 black pixels inside the frame, %3 painted outside").arg(name).arg(holes).arg(leaks));

    std::vector<QRect> mustBeInside = {kBrowser};
    for (const PortalButton &b : kPortalButtons)
        mustBeInside.push_back(b.onSkin);
    // Slot edges are inclusive, hence <=. The first uncovered pixel ends the check.
    for (const QRect &r : mustBeInside)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!inside(mask, x, y))
                    return complain(QStringLiteral("%1: frame does not cover %2,%3").arg(name).arg(x).arg(y));
}

} // namespace

// Returns 0 on success, 1 if anything was complained about and 2 for wrong usage. The skin comes
// first because the buttons are cut from it, and the checks come last because they read the
// finished files.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);  // needed for fonts
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-art <res-folder>\n");
        return 2;
    }
    g_res = QDir(QString::fromLocal8Bit(argv[1]));

    // Portal skin and its buttons.
    const QPainterPath frame = frameOutline();
    const QImage mask = frameMask(frame);
    const QImage base = skinBase(frame);
    // A separate copy, because buttons must be cut from the bare skin while the finished ones are
    // painted onto this one.
    QImage skin = base.copy();
    {
        // The inner scope ends this painter before liftBlack and setPixel touch the same image.
        QPainter p(&skin);
        for (const PortalButton &b : kPortalButtons) {
            const QImage normal = portalButton(base, b, false);
            const QImage pressed = portalButton(base, b, true);
            // Both writers have the same signature, so either fits this function pointer.
            auto save = b.depth32 ? saveBmp32 : saveBmp24;
            save(normal, QStringLiteral("bitmaps/%1.bmp").arg(b.normal));
            save(pressed, QStringLiteral("bitmaps/%1.bmp").arg(b.pressed));
            // The skin shows the normal state, cut to the slot size. Bitmap 131 is 129 wide but
            // its slot 128, so its last column is dropped; 135 is 130 wide in a slot of 131, so
            // one column of bare skin remains.
            p.drawImage(b.onSkin.topLeft(), normal, QRect(QPoint(0, 0), b.onSkin.size()));
        }
    }
    // This must come before the outside is blanked. The other way round, the black outside would
    // become (0,0,1) and the window would lose its shape.
    liftBlack(skin);
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            if (!inside(mask, x, y))
                skin.setPixel(x, y, qRgb(0, 0, 0));
    // BMP stores the colours without loss, so the exact black the window shape depends on
    // survives.
    saveBmp24(skin, QStringLiteral("bitmaps/175.bmp"));

    // Game title bar.
    saveBmp24(titleGlyph(true, false), QStringLiteral("bitmaps/145.bmp"));
    saveBmp24(titleGlyph(true, true), QStringLiteral("bitmaps/146.bmp"));
    saveBmp24(titleGlyph(false, false), QStringLiteral("bitmaps/152.bmp"));
    saveBmp24(titleGlyph(false, true), QStringLiteral("bitmaps/153.bmp"));
    // File stems of the two variants and the UTF-8 word they share. The table is used again below
    // to check the files.
    struct Word { const char *golden, *red, *text; };
    const Word words[] = {{"147", "148", "清理"}, {"156", "157", "社群"}, {"158", "159", "儲值"},
                          {"160", "161", "客服"}, {"162", "163", "刷新"}};
    for (const Word &w : words) {
        saveBmp24(titlePlate(QString::fromUtf8(w.text), true), QStringLiteral("bitmaps/%1.bmp").arg(w.golden));
        saveBmp24(titlePlate(QString::fromUtf8(w.text), false), QStringLiteral("bitmaps/%1.bmp").arg(w.red));
    }

    // Icons and tiles.
    savePng(navyTile(), QStringLiteral("png/173.png"));
    // The one square emblem; the icons below use the rounded form.
    savePng(emblemIcon(25, false), QStringLiteral("png/174.png"));
    savePng(emblemIcon(256, true), QStringLiteral("icon/128.png"));
    // Shared by the writing loop and the checking loop, so a new size is checked too. Each size is
    // drawn afresh rather than shrunk from the 256 icon.
    const int iconSizes[] = {16, 32, 48, 64, 128};
    for (const int s : iconSizes)
        savePng(emblemIcon(s, true), QStringLiteral("icon/128-%1.png").arg(s));

    // Read everything back.
    checkSkin(QStringLiteral("bitmaps/175.bmp"), mask);
    checkFile(QStringLiteral("bitmaps/175.bmp"), kSkinSize, 24);
    for (const PortalButton &b : kPortalButtons)
        for (const char *id : {b.normal, b.pressed}) {
            const QString name = QStringLiteral("bitmaps/%1.bmp").arg(id);
            // The expected size is that of the bitmap, not of the skin slot.
            checkFile(name, b.size, b.depth32 ? 32 : 24);
            checkNoBlack(name);
        }
    for (const char *id : {"145", "146", "152", "153"})
        checkFile(QStringLiteral("bitmaps/%1.bmp").arg(id), {28, 27}, 24);
    for (const Word &w : words)
        for (const char *id : {w.golden, w.red})
            checkFile(QStringLiteral("bitmaps/%1.bmp").arg(id), {38, 18}, 24);
    checkFile(QStringLiteral("png/173.png"), {38, 30}, 32);
    checkFile(QStringLiteral("png/174.png"), {25, 25}, 32);
    checkFile(QStringLiteral("icon/128.png"), {256, 256}, 32);
    for (const int s : iconSizes)
        checkFile(QStringLiteral("icon/128-%1.png").arg(s), {s, s}, 32);

    // Reached after all checks, so the count covers fonts, writing and read-back together. The
    // files already written stay in place even on failure.
    if (g_errors) {
        std::fprintf(stderr, "make-art: %d problem(s)\n", g_errors);
        return 1;
    }
    std::printf("make-art: wrote art to %s\n", qPrintable(g_res.absolutePath()));
    return 0;
}
