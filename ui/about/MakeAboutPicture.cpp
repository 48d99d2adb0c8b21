// Draws the picture of the About window and writes it as a JPEG with libjpeg's encoder:
// a binary star on its orbit, two spectra of it whose lines have moved apart, and the
// radial-velocity curve of the orbit. It was run once to make About.jpg; run it again after
// changing the drawing:
//     cmake --build build --target make_about_picture
//     build/ui/make_about_picture ui/about/About.jpg
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// The About window's picture panel, so that the picture is shown unscaled.
const int WIDTH = 616;
const int HEIGHT = 452;
const double PI = 3.14159265358979323846;

// The orbit that every part of the picture shows.
const double ECCENTRICITY = 0.35;
const double OMEGA = 60.0 * PI / 180.0;  // longitude of periastron

// A small fixed random sequence, so that the picture is the same at every run.
unsigned s_uSeed = 20240611u;
double Random()
{
    s_uSeed = s_uSeed * 1664525u + 1013904223u;
    return (s_uSeed >> 8) / 16777216.0;
}

// Radial velocity in units of the semi-amplitude at the phase (0..1) from periastron.
double Velocity(double fPhase)
{
    const double fMeanAnomaly = 2.0 * PI * fPhase;
    double fE = fMeanAnomaly;
    for (int i = 0; i < 30; ++i) fE -= (fE - ECCENTRICITY * std::sin(fE) - fMeanAnomaly) / (1.0 - ECCENTRICITY * std::cos(fE));
    const double fTrueAnomaly =
        2.0 * std::atan2(std::sqrt(1.0 + ECCENTRICITY) * std::sin(fE / 2.0), std::sqrt(1.0 - ECCENTRICITY) * std::cos(fE / 2.0));
    return std::cos(fTrueAnomaly + OMEGA) + ECCENTRICITY * std::cos(OMEGA);
}

// The colour of light of the wavelength (nm, 380..720), as the eye roughly sees it.
QColor SpectralColour(double fNm)
{
    double r = 0, g = 0, b = 0;
    if (fNm < 440) { r = (440 - fNm) / 60; b = 1; }
    else if (fNm < 490) { g = (fNm - 440) / 50; b = 1; }
    else if (fNm < 510) { g = 1; b = (510 - fNm) / 20; }
    else if (fNm < 580) { r = (fNm - 510) / 70; g = 1; }
    else if (fNm < 645) { r = 1; g = (645 - fNm) / 65; }
    else r = 1;
    double fEdge = 1.0;  // fade toward both ends of the visible range
    if (fNm < 420) fEdge = 0.35 + 0.65 * (fNm - 380) / 40;
    else if (fNm > 680) fEdge = 0.35 + 0.65 * (720 - fNm) / 40;
    auto Channel = [fEdge](double c) { return static_cast<int>(std::lround(255 * std::pow(c * fEdge, 0.8))); };
    return QColor(Channel(r), Channel(g), Channel(b));
}

void DrawSky(QPainter& p)
{
    QLinearGradient oSky(0, 0, 0, HEIGHT);
    oSky.setColorAt(0.0, QColor(6, 8, 28));
    oSky.setColorAt(1.0, QColor(22, 30, 68));
    p.fillRect(0, 0, WIDTH, HEIGHT, oSky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const double x = Random() * WIDTH, y = Random() * HEIGHT;
        const int iLight = 90 + static_cast<int>(Random() * 165);
        const double fRadius = Random() < 0.9 ? 0.6 : 1.2;
        p.setBrush(QColor(iLight, iLight, std::min(255, iLight + 20)));
        p.drawEllipse(QPointF(x, y), fRadius, fRadius);
    }
}

void DrawStar(QPainter& p, QPointF oCentre, double fRadius, QColor cCore, QColor cGlow)
{
    QRadialGradient oGlow(oCentre, fRadius * 3.2);
    oGlow.setColorAt(0.0, cGlow);
    cGlow.setAlpha(0);
    oGlow.setColorAt(1.0, cGlow);
    p.setPen(Qt::NoPen);
    p.setBrush(oGlow);
    p.drawEllipse(oCentre, fRadius * 3.2, fRadius * 3.2);
    QRadialGradient oDisc(oCentre - QPointF(fRadius * 0.3, fRadius * 0.3), fRadius * 1.3);
    oDisc.setColorAt(0.0, Qt::white);
    oDisc.setColorAt(1.0, cCore);
    p.setBrush(oDisc);
    p.drawEllipse(oCentre, fRadius, fRadius);
}

// The two stars on their orbits about the common centre of mass, seen slightly inclined: the
// heavier star on the small orbit, the two always on opposite sides of the centre.
void DrawOrbit(QPainter& p)
{
    const QPointF oCentre(150, 128);
    const double fAngle = 160.0 * PI / 180.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 150, 220, 170), 1.2, Qt::DashLine));
    p.drawEllipse(oCentre, 118, 40);
    p.drawEllipse(oCentre, 58, 20);
    p.setPen(QPen(QColor(200, 210, 255, 200), 1.0));
    p.drawLine(oCentre + QPointF(-4, 0), oCentre + QPointF(4, 0));
    p.drawLine(oCentre + QPointF(0, -4), oCentre + QPointF(0, 4));
    DrawStar(p, oCentre + QPointF(58 * std::cos(fAngle), 20 * std::sin(fAngle)), 17, QColor(255, 214, 120),
             QColor(255, 200, 110, 120));
    DrawStar(p, oCentre - QPointF(118 * std::cos(fAngle), 40 * std::sin(fAngle)), 10, QColor(255, 120, 70),
             QColor(255, 110, 60, 110));
}

void DrawTitle(QPainter& p)
{
    QFont oTitle("DejaVu Serif");
    oTitle.setPixelSize(54);
    oTitle.setBold(true);
    p.setFont(oTitle);
    p.setPen(QColor(245, 232, 190));
    p.drawText(QRectF(300, 56, 300, 70), Qt::AlignHCenter | Qt::AlignVCenter, "Tombasil");
    QFont oText("DejaVu Sans");
    oText.setPixelSize(17);
    p.setFont(oText);
    p.setPen(QColor(205, 215, 245));
    p.drawText(QRectF(300, 128, 300, 26), Qt::AlignHCenter | Qt::AlignVCenter, "Spectroscopy of binary stars");
    oText.setPixelSize(13);
    p.setFont(oText);
    p.setPen(QColor(160, 175, 220));
    p.drawText(QRectF(300, 156, 300, 22), Qt::AlignHCenter | Qt::AlignVCenter,
               "line fits, radial velocities, orbits, periods");
}

// One spectrum from 400 to 700 nm with the lines of both stars, their centres moved by the
// velocities (as a fraction of the wavelength) of the phase.
void DrawSpectrum(QPainter& p, int iTop, int iHeight, double fPhase)
{
    const int iLeft = 40, iRight = WIDTH - 40;
    const double afLines[] = {410.2, 434.0, 486.1, 516.9, 527.0, 589.0, 589.6, 656.3};
    const double afDepth[] = {0.55, 0.6, 0.75, 0.35, 0.3, 0.5, 0.45, 0.85};
    const double fShift1 = 0.004 * Velocity(fPhase);
    const double fShift2 = -0.0075 * Velocity(fPhase);
    for (int x = iLeft; x < iRight; ++x) {
        const double fNm = 400.0 + 300.0 * (x - iLeft) / (iRight - iLeft);
        double fIntensity = 1.0;
        for (int i = 0; i < 8; ++i) {
            const double fWidth = 0.9;
            const double d1 = (fNm - afLines[i] * (1 + fShift1)) / fWidth;
            const double d2 = (fNm - afLines[i] * (1 + fShift2)) / fWidth;
            fIntensity *= 1.0 - afDepth[i] * std::exp(-0.5 * d1 * d1);
            fIntensity *= 1.0 - 0.6 * afDepth[i] * std::exp(-0.5 * d2 * d2);
        }
        QColor c = SpectralColour(fNm);
        c.setRgb(static_cast<int>(c.red() * fIntensity), static_cast<int>(c.green() * fIntensity),
                 static_cast<int>(c.blue() * fIntensity));
        p.setPen(c);
        p.drawLine(x, iTop, x, iTop + iHeight - 1);
    }
    p.setPen(QColor(90, 100, 140));
    p.setBrush(Qt::NoBrush);
    p.drawRect(iLeft - 1, iTop - 1, iRight - iLeft + 1, iHeight + 1);
}

// The radial-velocity curve over one and a half periods, with measured points on it.
void DrawVelocityCurve(QPainter& p)
{
    const double fLeft = 40, fRight = WIDTH - 40, fTop = 330, fBottom = 428;
    const double fZero = (fTop + fBottom) / 2, fScale = (fBottom - fTop) / 2 * 0.8;
    p.setPen(QPen(QColor(90, 100, 140), 1.0));
    p.drawLine(QPointF(fLeft, fZero), QPointF(fRight, fZero));
    p.drawLine(QPointF(fLeft, fTop), QPointF(fLeft, fBottom));
    QPainterPath oCurve;
    for (int i = 0; i <= 600; ++i) {
        const double fPhase = 1.5 * i / 600.0;
        const QPointF o(fLeft + (fRight - fLeft) * i / 600.0, fZero - fScale * Velocity(fPhase));
        if (i == 0) oCurve.moveTo(o);
        else oCurve.lineTo(o);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 200, 110), 2.0));
    p.drawPath(oCurve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 200, 255));
    for (int i = 0; i < 23; ++i) {
        const double fPhase = 1.5 * (i + 0.5 * Random()) / 23.0;
        const double fNoise = 0.06 * (Random() - 0.5);
        p.drawEllipse(QPointF(fLeft + (fRight - fLeft) * fPhase / 1.5, fZero - fScale * (Velocity(fPhase) + fNoise)),
                      3.0, 3.0);
    }
}

bool WriteJpeg(const QImage& oImage, const char* pcFileName)
{
    FILE* pFile = std::fopen(pcFileName, "wb");
    if (pFile == nullptr) return false;
    jpeg_compress_struct oInfo;
    jpeg_error_mgr oError;
    oInfo.err = jpeg_std_error(&oError);
    jpeg_create_compress(&oInfo);
    jpeg_stdio_dest(&oInfo, pFile);
    oInfo.image_width = static_cast<JDIMENSION>(oImage.width());
    oInfo.image_height = static_cast<JDIMENSION>(oImage.height());
    oInfo.input_components = 3;
    oInfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&oInfo);
    jpeg_set_quality(&oInfo, 90, TRUE);
    jpeg_start_compress(&oInfo, TRUE);
    while (oInfo.next_scanline < oInfo.image_height) {
        JSAMPROW pRow = const_cast<JSAMPROW>(oImage.constScanLine(static_cast<int>(oInfo.next_scanline)));
        jpeg_write_scanlines(&oInfo, &pRow, 1);
    }
    jpeg_finish_compress(&oInfo);
    jpeg_destroy_compress(&oInfo);
    return std::fclose(pFile) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.jpg>\n", argv[0]);
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication oApplication(argc, argv);
    QImage oImage(WIDTH, HEIGHT, QImage::Format_RGB888);
    {
        QPainter p(&oImage);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        DrawSky(p);
        DrawOrbit(p);
        DrawTitle(p);
        p.setRenderHint(QPainter::Antialiasing, false);
        DrawSpectrum(p, 236, 30, 0.12);
        DrawSpectrum(p, 276, 30, 0.62);
        p.setRenderHint(QPainter::Antialiasing);
        DrawVelocityCurve(p);
    }
    if (!WriteJpeg(oImage, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
