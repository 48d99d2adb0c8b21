// Writes the demonstration data of Tombasil: a neon lamp spectrum and twelve spectra of a
// single-lined spectroscopic binary, all on one uncalibrated pixel scale, with their
// observation times and the truth they were made from (orbit, observer, star, and for every
// spectrum the orbit velocity and the topocentric correction).
//
//   tombasil_demo_generator <folder>
//
// The star's H-alpha and He I 6678 absorption lines are shifted by the velocity an observer
// on the Earth measures: the orbit velocity minus the topocentric correction that Tombasil
// adds back, so the corrected velocities that Tombasil computes follow the orbit. The noise
// comes from a fixed seed, so the files come out the same on every machine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/astronomy/RVCorrectionClass.h"

namespace {

const double PI = 3.141592653589793;
const double SPEED_OF_LIGHT = 299792.458;  // km/s, as Tombasil's radial velocities use it

// --- the detector and the spectrograph ---
const int PIXEL_COUNT = 8192;  // pixels numbered 1 .. 8192
// Air wavelength (angstrom) of the centre of pixel x: a smooth, slightly curved dispersion
// from 5330 A at the first pixel to 7510 A at the last (0.282 A per pixel at the blue end,
// 0.250 at the red end).
const double DISPERSION[3] = {5329.7177, 0.28250, -2.0e-6};
const double INSTRUMENT_FWHM = 2.5;  // pixels, the spectrograph's profile (resolving power about 10 000)

// --- the lamp: the lines of data/Neon.asc as emission lines ---
struct SNeonLine {
    double fLambda;  // angstrom
    double fPeak;    // counts above the background at the line centre
};
const SNeonLine NEON_LINES[] = {
    {5400.562, 4200},  {5852.488, 26000}, {5881.895, 9800},  {5944.834, 12500}, {5975.534, 5100},
    {6029.997, 4700},  {6074.338, 8900},  {6096.163, 11200}, {6143.063, 21000}, {6163.594, 10400},
    {6217.281, 9600},  {6266.495, 16800}, {6304.789, 8200},  {6334.428, 17900}, {6382.992, 19600},
    {6402.246, 29000}, {6506.528, 22500}, {6532.882, 13300}, {6598.953, 14600}, {6678.276, 12100},
    {6717.043, 9300},  {6929.467, 15700}, {7032.413, 18800}, {7173.938, 7400},  {7245.167, 11800},
    {7438.898, 6100},
};
const double LAMP_BACKGROUND = 80.0;  // counts; the noise is that of the counts (gain 1)

// --- the star: a B-type primary with H-alpha and He I 6678 ---
struct SStarLine {
    double fLambda;  // laboratory wavelength, angstrom (air)
    double fDepth;   // below the continuum of 1
    double fFWHM;    // intrinsic width, angstrom
};
const SStarLine STAR_LINES[] = {
    {6562.817, 0.42, 3.8},  // H-alpha
    {6678.15, 0.21, 2.3},   // He I 6678
};
const double SIGNAL_TO_NOISE = 250.0;  // per pixel in the continuum

// --- the orbit of the primary ---
const double PERIOD = 4.137;                // days
const double PERIASTRON_TIME = 2460164.812;  // Julian date
const double ECCENTRICITY = 0.20;
const double OMEGA = 65.0;                 // longitude of periastron, degrees
const double SEMI_AMPLITUDE = 48.5;        // K1, km/s
const double SYSTEMIC_VELOCITY = -12.3;    // gamma, km/s

// --- the observer (Ondrejov Observatory) and the star, as Tombasil takes them ---
// Longitude counted positive toward the west: 14 deg 47' east is -14 and -47.
const double LONGITUDE_DEGREES = -14.0, LONGITUDE_MINUTES = -47.0;
const double LATITUDE_DEGREES = 49.0, LATITUDE_MINUTES = 55.0;
const double RIGHT_ASCENSION_HOURS = 19.0, RIGHT_ASCENSION_MINUTES = 30.0;
const double DECLINATION_DEGREES = 40.0, DECLINATION_MINUTES = 15.0;

// Twelve nights of August and September 2023, in the evening at Ondrejov (universal time):
// more than ten, so that the period search has enough rows.
const double OBSERVATION_TIMES[] = {
    2460166.38542, 2460167.42083, 2460169.36806, 2460172.44167, 2460174.39931, 2460179.41597,
    2460181.37500, 2460186.41250, 2460193.38194, 2460196.40139, 2460201.38819, 2460209.40208,
};

const uint64_t SEED = 20230810;

// A small generator of our own (splitmix64), so that the noise is the same everywhere.
class CRandom {
public:
    explicit CRandom(uint64_t uSeed) : m_uState(uSeed) {}
    double Uniform()  // in (0, 1)
    {
        uint64_t z = (m_uState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }
    double Gaussian()  // mean 0, standard deviation 1 (Box-Muller)
    {
        const double u1 = Uniform(), u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * PI * u2);
    }

private:
    uint64_t m_uState;
};

double Wavelength(double x)
{
    return DISPERSION[0] + DISPERSION[1] * x + DISPERSION[2] * x * x;
}

// The pixel position of a wavelength: the root of the dispersion inside the detector.
double Pixel(double fLambda)
{
    const double a = DISPERSION[2], b = DISPERSION[1], d = fLambda - DISPERSION[0];
    return 2.0 * d / (b + std::sqrt(b * b + 4.0 * a * d));
}

double Gaussian(double x, double fCentre, double fSigma)
{
    const double u = (x - fCentre) / fSigma;
    return std::exp(-0.5 * u * u);
}

// The primary's radial velocity (km/s) at a Julian date: Kepler's equation by Newton's method.
double OrbitVelocity(double fJulianDate)
{
    const double fMean = 2.0 * PI * (fJulianDate - PERIASTRON_TIME) / PERIOD;
    double E = fMean;
    for (int i = 0; i < 50; ++i) E -= (E - ECCENTRICITY * std::sin(E) - fMean) / (1.0 - ECCENTRICITY * std::cos(E));
    const double fTrueAnomaly =
        2.0 * std::atan2(std::sqrt(1.0 + ECCENTRICITY) * std::sin(E / 2.0), std::sqrt(1.0 - ECCENTRICITY) * std::cos(E / 2.0));
    const double w = OMEGA * PI / 180.0;
    return SYSTEMIC_VELOCITY + SEMI_AMPLITUDE * (std::cos(w + fTrueAnomaly) + ECCENTRICITY * std::cos(w));
}

// The topocentric correction (km/s) that Tombasil adds to a velocity measured at the date.
double TopocentricCorrection(double fJulianDate)
{
    CRVCorrection oCorrection;
    oCorrection.SetObjectCoordinates(RIGHT_ASCENSION_HOURS, RIGHT_ASCENSION_MINUTES, DECLINATION_DEGREES,
                                     DECLINATION_MINUTES);
    oCorrection.SetGeographicCoordinates(LONGITUDE_DEGREES + LONGITUDE_MINUTES / 60.0,
                                         LATITUDE_DEGREES + LATITUDE_MINUTES / 60.0);
    oCorrection.SetJulianDate(fJulianDate);
    astro::Extended fVelocity = 0.0;
    oCorrection.CorrectRadialVelocity(fVelocity);
    return static_cast<double>(fVelocity);
}

FILE* Create(const std::string& sPath)
{
    FILE* out = std::fopen(sPath.c_str(), "wb");
    if (out == nullptr) std::fprintf(stderr, "cannot write %s\n", sPath.c_str());
    return out;
}

// "pixel;value" lines with CR LF ends, as Tombasil's own exports end them.
bool WriteSpectrum(const std::string& sPath, const std::vector<double>& vValues, const char* pcFormat)
{
    FILE* out = Create(sPath);
    if (out == nullptr) return false;
    for (int i = 0; i < PIXEL_COUNT; ++i) {
        std::fprintf(out, "%d;", i + 1);
        std::fprintf(out, pcFormat, vValues[static_cast<size_t>(i)]);
        std::fprintf(out, "\r\n");
    }
    return std::fclose(out) == 0;
}

std::vector<double> LampSpectrum(CRandom& oRandom)
{
    const double fSigma = INSTRUMENT_FWHM / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    std::vector<double> v(PIXEL_COUNT);
    for (int i = 0; i < PIXEL_COUNT; ++i) {
        const double x = i + 1;
        double fCounts = LAMP_BACKGROUND;
        for (const SNeonLine& oLine : NEON_LINES) fCounts += oLine.fPeak * Gaussian(x, Pixel(oLine.fLambda), fSigma);
        v[static_cast<size_t>(i)] = fCounts + std::sqrt(fCounts) * oRandom.Gaussian();
    }
    return v;
}

// fVelocity: the velocity the observer measures (km/s).
std::vector<double> StarSpectrum(CRandom& oRandom, double fVelocity)
{
    const double fInstrument = INSTRUMENT_FWHM / (2.0 * std::sqrt(2.0 * std::log(2.0)));  // pixels
    std::vector<double> v(PIXEL_COUNT);
    for (int i = 0; i < PIXEL_COUNT; ++i) {
        const double x = i + 1;
        const double fLambda = Wavelength(x);
        // The spectrograph's profile in angstrom at this pixel, added to the line's own width.
        const double fInstrumentA = fInstrument * (DISPERSION[1] + 2.0 * DISPERSION[2] * x);
        double fIntensity = 1.0;
        for (const SStarLine& oLine : STAR_LINES) {
            const double fOwn = oLine.fFWHM / (2.0 * std::sqrt(2.0 * std::log(2.0)));
            const double fSigma = std::sqrt(fOwn * fOwn + fInstrumentA * fInstrumentA);
            const double fCentre = oLine.fLambda * (1.0 + fVelocity / SPEED_OF_LIGHT);
            fIntensity -= oLine.fDepth * Gaussian(fLambda, fCentre, fSigma);
        }
        // Photon noise: the continuum has the signal-to-noise ratio, a line less light.
        v[static_cast<size_t>(i)] = fIntensity + std::sqrt(fIntensity) / SIGNAL_TO_NOISE * oRandom.Gaussian();
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string sFolder = argv[1];
    CRandom oRandom(SEED);

    if (!WriteSpectrum(sFolder + "/Neon-lamp.txt", LampSpectrum(oRandom), "%.1f")) return 1;

    FILE* pTimes = Create(sFolder + "/ObservationTimes.txt");
    FILE* pTruth = Create(sFolder + "/DemoBinary.txt");
    if (pTimes == nullptr || pTruth == nullptr) return 1;
    const double fA1SinI =
        SEMI_AMPLITUDE * PERIOD * 86400.0 * std::sqrt(1.0 - ECCENTRICITY * ECCENTRICITY) / (2.0 * PI);
    std::fprintf(pTruth,
                 "# The demonstration binary of Tombasil, written by data/generator (tombasil_demo_generator).\r\n"
                 "# Spectra: x = pixel number 1 .. %d, lambda(x) = Dispersion0 + Dispersion1 x + Dispersion2 x^2\r\n"
                 "# (angstrom, air); the lamp Neon-lamp.txt shows the lines of Neon.asc. Velocities in km/s,\r\n"
                 "# times are Julian dates (universal time). Longitude positive toward the west, minutes\r\n"
                 "# with the sign of their degrees, as Tombasil takes them.\r\n",
                 PIXEL_COUNT);
    std::fprintf(pTruth, "Dispersion0=%.6f\r\nDispersion1=%.8f\r\nDispersion2=%.3e\r\n", DISPERSION[0], DISPERSION[1],
                 DISPERSION[2]);
    std::fprintf(pTruth, "SignalToNoise=%.0f\r\n", SIGNAL_TO_NOISE);
    std::fprintf(pTruth, "HalphaLaboratory=%.3f\r\nHeI6678Laboratory=%.2f\r\n", STAR_LINES[0].fLambda,
                 STAR_LINES[1].fLambda);
    std::fprintf(pTruth,
                 "Period=%.3f\r\nPeriastronTime=%.3f\r\nEccentricity=%.2f\r\nOmega=%.1f\r\nSemiAmplitude=%.2f\r\n"
                 "SystemicVelocity=%.2f\r\nA1SinI=%.1f\r\n",
                 PERIOD, PERIASTRON_TIME, ECCENTRICITY, OMEGA, SEMI_AMPLITUDE, SYSTEMIC_VELOCITY, fA1SinI);
    std::fprintf(pTruth,
                 "Observer=Ondrejov Observatory\r\nLongitudeDegrees=%.0f\r\nLongitudeMinutes=%.0f\r\n"
                 "LatitudeDegrees=%.0f\r\nLatitudeMinutes=%.0f\r\n",
                 LONGITUDE_DEGREES, LONGITUDE_MINUTES, LATITUDE_DEGREES, LATITUDE_MINUTES);
    std::fprintf(pTruth,
                 "RightAscensionHours=%.0f\r\nRightAscensionMinutes=%.0f\r\nDeclinationDegrees=%.0f\r\n"
                 "DeclinationMinutes=%.0f\r\n",
                 RIGHT_ASCENSION_HOURS, RIGHT_ASCENSION_MINUTES, DECLINATION_DEGREES, DECLINATION_MINUTES);
    std::fprintf(pTruth,
                 "# spectrum;Julian date;orbit velocity;topocentric correction;velocity measured at the observer "
                 "(orbit velocity - correction)\r\n");

    int iNumber = 0;
    for (double fJulianDate : OBSERVATION_TIMES) {
        ++iNumber;
        char acName[32];
        std::snprintf(acName, sizeof acName, "Star-%02d.txt", iNumber);
        const double fOrbit = OrbitVelocity(fJulianDate);
        const double fCorrection = TopocentricCorrection(fJulianDate);
        const double fMeasured = fOrbit - fCorrection;
        if (!WriteSpectrum(sFolder + "/" + acName, StarSpectrum(oRandom, fMeasured), "%.5f")) return 1;
        std::fprintf(pTimes, "%s;%.5f\r\n", acName, fJulianDate);
        std::fprintf(pTruth, "%s;%.5f;%.4f;%.4f;%.4f\r\n", acName, fJulianDate, fOrbit, fCorrection, fMeasured);
        std::printf("%s  JD %.5f  phase %.3f  orbit %8.3f  correction %7.3f km/s\n", acName, fJulianDate,
                    std::fmod(fJulianDate - PERIASTRON_TIME, PERIOD) / PERIOD, fOrbit, fCorrection);
    }
    const bool bClosed = std::fclose(pTimes) == 0 && std::fclose(pTruth) == 0;
    return bClosed ? 0 : 1;
}
