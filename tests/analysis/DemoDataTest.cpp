// The demonstration data of data/demo measured with the model as an observer would: the neon
// lamp's lines calibrate the pixel scale, and H-alpha in the calibrated star spectra, corrected
// for the observer's motion, gives the velocity of the orbit the spectra were made from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "analysis/CalibrationClass.h"
#include "analysis/InertialLinesClass.h"
#include "analysis/OrbitalElementsClass.h"
#include "analysis/RadialVelocityClass.h"
#include "analysis/SpectrumClass.h"
#include "foundation/CSVFileClass.h"

namespace {

// Folder of the demo files. PROJECT_DATA_DIR is a macro defined outside this file, and every demo
// path below is this prefix plus a file name.
const std::string DEMO = std::string(PROJECT_DATA_DIR) + "/demo/";

// What the spectra were made from: "Key=Value" lines, and one line per spectrum.
struct SDemoSpectrum {
    std::string sFile;
    double fJulianDate;
    double fOrbitVelocity;
    double fCorrection;
};

// Everything DemoBinary.txt says about how the spectra were made: the Key=Value settings, and the
// listed spectra in file order.
struct SDemoTruth {
    std::map<std::string, std::string> mValues;
    std::vector<SDemoSpectrum> vSpectra;

    // A missing key records a non-fatal failure and yields 0.0, so the test goes on. strtod also
    // yields 0.0 for a value that is not a number.
    double Value(const std::string& sKey) const
    {
        const auto it = mValues.find(sKey);
        EXPECT_NE(it, mValues.end()) << "no " << sKey << " in DemoBinary.txt";
        return it == mValues.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
    }
    // Maps a pixel number to wavelength with the quadratic dispersion Dispersion0 + Dispersion1·x
    // + Dispersion2·x². Each call looks up all three keys, so a missing coefficient is reported on
    // every call.
    double TrueWavelength(double x) const
    {
        return Value("Dispersion0") + Value("Dispersion1") * x + Value("Dispersion2") * x * x;
    }
};

// A missing file leaves both members empty, and the tests then fail on their key lookups and
// spectrum counts.
SDemoTruth ReadTruth()
{
    SDemoTruth oTruth;
    std::ifstream in(DEMO + "DemoBinary.txt");
    std::string sLine;
    while (std::getline(in, sLine)) {
        // A trailing carriage return is stripped so files with CRLF line endings parse the same
        // way.
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#') continue;
        // The line is split at the first '=', so a value may itself contain '='. A repeated key
        // keeps its last value.
        const size_t uEquals = sLine.find('=');
        if (uEquals != std::string::npos) {
            oTruth.mValues[sLine.substr(0, uEquals)] = sLine.substr(uEquals + 1);
            continue;
        }
        SDemoSpectrum o;
        char acFile[64];
        // %63[^;] fills at most 63 characters of the 64-byte buffer. A longer file name stops the
        // scan at the fourth conversion, so the count is not 4 and the line is dropped silently,
        // like any malformed line.
        if (std::sscanf(sLine.c_str(), "%63[^;];%lf;%lf;%lf", acFile, &o.fJulianDate, &o.fOrbitVelocity,
                        &o.fCorrection) == 4) {
            o.sFile = acFile;
            oTruth.vSpectra.push_back(o);
        }
    }
    return oTruth;
}

// A spectrum file read as the import dialog's delimiters read it, x multiplied by fScale.
void ReadSpectrum(const std::string& sFile, double fScale, std::vector<double>& vX, std::vector<double>& vY)
{
    // An ASSERT failing here ends only this helper, not the calling test. The caller then holds
    // empty or partial vectors, which the later size checks expose.
    CCSVFile oFile;
    oFile.SetSeparators(";\t");
    long lRows = 0;
    ASSERT_EQ(oFile.GetNumberRows(0, sFile.c_str(), lRows), 0) << sFile;
    // Both buffers are sized to the row count before ReadColumn writes lRows values through the
    // raw pointers. Column 0 is x and column 1 is y.
    vX.assign(static_cast<size_t>(lRows), 0.0);
    vY.assign(static_cast<size_t>(lRows), 0.0);
    ASSERT_EQ(oFile.ReadColumn(lRows, 0, 0, vX.data(), sFile.c_str(), false), 0);
    ASSERT_EQ(oFile.ReadColumn(lRows, 1, 0, vY.data(), sFile.c_str(), false), 0);
    // Scaling happens after reading, so with fScale 10 pixel 3990 becomes x = 39900.
    for (double& x : vX) x *= fScale;
}

// Search widths in samples: the lamp's lines are about 2.5 pixels wide, the star's 10 to 15.
const long LAMP_SEARCH_WIDTH = 10;
const double LAMP_SENSITIVITY = 0.05;  // of the lamp's range above its background
const long STAR_SEARCH_WIDTH = 30;
const double STAR_SENSITIVITY = 0.1;  // depth below the continuum

// A fixture sharing one 600×400 TImage, which each CSpectrum built in the tests is given.
class DemoDataTest : public ::testing::Test {
protected:
    // The lamp's lines found and paired in order with the lines of Neon.asc, the pairs fitted
    // with a second-order polynomial.
    void CalibrateWithTheLamp(double fScale, CCalibration& oCalibration)
    {
        std::vector<double> vX, vY;
        ReadSpectrum(DEMO + "Neon-lamp.txt", fScale, vX, vY);
        CSpectrum oLamp(&m_oImage);
        oLamp.SetValues(static_cast<long>(vX.size()), vX.data(), vY.data());
        // The emission flag is set before the line search. The star spectra below leave it unset.
        oLamp.SetEmissionFlag();
        oLamp.FindSpectralLines(LAMP_SEARCH_WIDTH, LAMP_SENSITIVITY);
        ASSERT_TRUE(oCalibration.LoadInertialLines((std::string(PROJECT_DATA_DIR) + "/Neon.asc").c_str()));
        ASSERT_EQ(oLamp.GetSpectralLineCount(), oCalibration.GetNumberSpectralLines())
            << "every lamp line, and nothing else, is found";
        for (long i = 0; i < oLamp.GetSpectralLineCount(); ++i) {
            double fLambda = 0.0;
            char acName[32];
            ASSERT_TRUE(oCalibration.GetSpectralLine(i, fLambda, acName));
            // Pairs the centre of the i-th lamp line, in scaled x, with the i-th wavelength of
            // Neon.asc.
            oCalibration.AddCalibrationPoint(oLamp.GetSpectralLineCenter(i), fLambda);
        }
        ASSERT_EQ(oCalibration.GetCalibrationPointCount(), oCalibration.GetNumberSpectralLines());
        oCalibration.SetCalibrationMode(1);
        // Fit reports through bReduced, and this test requires it to come back false.
        bool bReduced = true;
        ASSERT_TRUE(oCalibration.Fit(bReduced));
        EXPECT_FALSE(bReduced);
    }

    TImage m_oImage{600, 400};
};

}  // namespace

// The scale of the files, and the tenfold one the import dialog makes of it by default (it
// takes a first x below 2500 for nanometres).
class DemoCalibrationTest : public DemoDataTest, public ::testing::WithParamInterface<double> {};

TEST_P(DemoCalibrationTest, TheLampCalibratesThePixelScale)
{
    // Runs once with 1.0 and once with 10.0, the two values instantiated below.
    const double fScale = GetParam();
    const SDemoTruth oTruth = ReadTruth();
    CCalibration oCalibration;
    CalibrateWithTheLamp(fScale, oCalibration);
    double fMeanSquare = 0.0, fLargest = 0.0;
    ASSERT_TRUE(oCalibration.GetDeviations(fMeanSquare, fLargest));
    EXPECT_LT(fLargest, 0.01) << "angstrom, the largest residual of a lamp line";
    // Against the dispersion the spectra were made with, from the first to the last pixel.
    double fWorst = 0.0;
    // Visits pixels 1, 8, 15, … up to 8191. The calibration is evaluated at the scaled x, while
    // the truth uses the bare pixel, so with scale 10 the fit must absorb the factor.
    for (int iPixel = 1; iPixel <= 8192; iPixel += 7) {
        fWorst = std::max(fWorst, std::fabs(oCalibration.GetCalibratedValue(iPixel * fScale) -
                                            oTruth.TrueWavelength(iPixel)));
    }
    EXPECT_LT(fWorst, 0.01) << "angstrom";
    // Where H-alpha lies, 0.1 km/s.
    const double fHalpha = 3990.0;
    // At H-alpha, about 6563 Å, a 0.0022 Å error is 0.0022 / 6563 × 299792 ≈ 0.10 km/s.
    EXPECT_NEAR(oCalibration.GetCalibratedValue(fHalpha * fScale), oTruth.TrueWavelength(fHalpha), 0.0022);
    std::printf("scale %g: largest residual %.4f A, largest error %.4f A\n", fScale, fLargest, fWorst);
}

INSTANTIATE_TEST_SUITE_P(Scales, DemoCalibrationTest, ::testing::Values(1.0, 10.0));

TEST_F(DemoDataTest, HalphaInTheCalibratedSpectraGivesTheOrbitVelocity)
{
    const SDemoTruth oTruth = ReadTruth();
    // Twelve spectra, matching the Star-01 to Star-12 files the generator test writes.
    ASSERT_EQ(oTruth.vSpectra.size(), 12u);
    CCalibration oCalibration;
    CalibrateWithTheLamp(1.0, oCalibration);

    // Value-initialised, so any element the test does not set is zero.
    SOrbitalElements oOrbit{};
    oOrbit.fP = oTruth.Value("Period");
    oOrbit.fT0 = oTruth.Value("PeriastronTime");
    oOrbit.fE = oTruth.Value("Eccentricity");
    oOrbit.fOmega = oTruth.Value("Omega");
    oOrbit.fA1SinI = oTruth.Value("A1SinI");
    oOrbit.fGamma = oTruth.Value("SystemicVelocity");
    COrbitalElements oElements;
    CRadialVelocity oCorrection;
    oCorrection.SetGeographicCoordinates(oTruth.Value("LongitudeDegrees"), oTruth.Value("LongitudeMinutes"),
                                         oTruth.Value("LatitudeDegrees"), oTruth.Value("LatitudeMinutes"));
    oCorrection.SetObjectCoordinates(oTruth.Value("RightAscensionHours"), oTruth.Value("RightAscensionMinutes"),
                                     oTruth.Value("DeclinationDegrees"), oTruth.Value("DeclinationMinutes"));

    std::vector<std::string> vsTimes;
    {
        std::ifstream in(DEMO + "ObservationTimes.txt");
        for (std::string s; std::getline(in, s);) vsTimes.push_back(s);
    }
    ASSERT_EQ(vsTimes.size(), oTruth.vSpectra.size());

    const struct {
        const char* pcName;
        double fLaboratory;
        double fTolerance;  // km/s
    } aLines[] = {{"H-alpha", oTruth.Value("HalphaLaboratory"), 1.0}, {"He I 6678", oTruth.Value("HeI6678Laboratory"), 2.0}};
    for (size_t k = 0; k < oTruth.vSpectra.size(); ++k) {
        const SDemoSpectrum& o = oTruth.vSpectra[k];
        SCOPED_TRACE(o.sFile);
        // The listed times, orbit velocities and corrections are those of the model.
        double fListedTime = 0.0;
        // %*2d skips the two-digit number in "Star-NN.txt" and %lf reads the time after the ';'.
        // Any other name pattern makes the count differ from 1.
        ASSERT_EQ(std::sscanf(vsTimes[k].c_str(), ("Star-%*2d.txt;%lf"), &fListedTime), 1) << vsTimes[k];
        EXPECT_EQ(vsTimes[k].substr(0, o.sFile.size()), o.sFile);
        EXPECT_NEAR(fListedTime, o.fJulianDate, 1e-9);
        EXPECT_NEAR(oElements.GetRadialVelocity(o.fJulianDate, oOrbit), o.fOrbitVelocity, 1e-3);
        // Passing a velocity of 0 makes the result the observer-motion correction alone, which is
        // compared with the listed correction.
        EXPECT_NEAR(static_cast<double>(oCorrection.CorrectRadialVelocity(0.0L, o.fJulianDate)), o.fCorrection, 1e-4);

        std::vector<double> vX, vY;
        ReadSpectrum(DEMO + o.sFile, 1.0, vX, vY);
        ASSERT_EQ(vX.size(), 8192u);
        // Rewrites vX in place from pixels to wavelengths. This must happen before SetValues, so
        // that line centres come out in wavelength and can be compared with the laboratory values.
        ASSERT_TRUE(oCalibration.CalibrateValues(static_cast<long>(vX.size()), vX.data()));
        CSpectrum oStar(&m_oImage);
        oStar.SetValues(static_cast<long>(vX.size()), vX.data(), vY.data());
        oStar.FindSpectralLines(STAR_SEARCH_WIDTH, STAR_SENSITIVITY);
        EXPECT_EQ(oStar.GetSpectralLineCount(), 2) << "the two lines, and no noise";
        for (const auto& oLine : aLines) {
            long lNearest = -1;
            for (long i = 0; i < oStar.GetSpectralLineCount(); ++i) {
                // Any line within 3 Å of the laboratory wavelength qualifies. If two do, the later
                // one wins.
                if (std::fabs(oStar.GetSpectralLineCenter(i) - oLine.fLaboratory) < 3.0) lNearest = i;
            }
            ASSERT_GE(lNearest, 0) << oLine.pcName << " not found";
            // Measured from the laboratory and observed wavelengths at the spectrum's date. The
            // test requires this to match the orbit velocity itself.
            const double fVelocity = oCorrection.ComputeRadialVelocity(
                oLine.fLaboratory, oStar.GetSpectralLineCenter(lNearest), o.fJulianDate);
            EXPECT_NEAR(fVelocity, o.fOrbitVelocity, oLine.fTolerance) << oLine.pcName;
            std::printf("%s %-9s measured %8.3f orbit %8.3f km/s (%+.3f)\n", o.sFile.c_str(), oLine.pcName, fVelocity,
                        o.fOrbitVelocity, fVelocity - o.fOrbitVelocity);
        }
    }
}

#ifdef DEMO_GENERATOR
// Compiled only when DEMO_GENERATOR names the generator program. It checks that the generator
// reproduces every demo file byte for byte.
TEST(DemoGenerator, WritesTheFilesKeptInTheRepository)
{
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // string literal.
    char acFolder[] = "/tmp/tombasil_demo_XXXXXX";
    ASSERT_NE(::mkdtemp(acFolder), nullptr);
    const std::string sFolder = acFolder;
    // The adjacent-literal concatenation requires DEMO_GENERATOR to be a string literal. The
    // quotes keep paths with spaces intact, and the generator's output is discarded.
    ASSERT_EQ(std::system(("\"" DEMO_GENERATOR "\" \"" + sFolder + "\" > /dev/null").c_str()), 0);
    auto fnRead = [](const std::string& sPath) {
        std::ifstream in(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<std::string> vsFiles = {"Neon-lamp.txt", "ObservationTimes.txt", "DemoBinary.txt"};
    // Zero-padded names, from Star-01.txt to Star-12.txt.
    for (int i = 1; i <= 12; ++i) vsFiles.push_back("Star-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
    for (const std::string& sFile : vsFiles) {
        const std::string sWritten = fnRead(sFolder + "/" + sFile);
        EXPECT_FALSE(sWritten.empty()) << sFile;
        EXPECT_TRUE(sWritten == fnRead(DEMO + sFile)) << sFile << " differs from what the generator writes";
        // Each file is removed so the folder ends empty. If anything else is left in it, rmdir
        // fails without being checked.
        std::remove((sFolder + "/" + sFile).c_str());
    }
    ::rmdir(acFolder);
}
#endif
