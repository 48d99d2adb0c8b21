// Writes the seed corpus of the project-file fuzzer: a few valid project files made by the
// table itself. Arguments: the corpus folder and a laboratory line list.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/MatrixClass.h"

namespace {

SLineMeasurement Cell(int32_t lKey, double fVelocity1, double fVelocity2, bool bIsDouble)
{
    SLineMeasurement sCell;
    sCell.lInertialLineIndex = lKey;
    sCell.fObservedWavelength1 = 6563.1 + lKey;
    sCell.fObservedWavelength2 = bIsDouble ? 6563.9 + lKey : 0.0;
    sCell.fInertialWavelength = 6562.8 + lKey;
    sCell.fRadialVelocity1 = fVelocity1;
    sCell.fRadialVelocity2 = fVelocity2;
    sCell.bIsDoubleLine = bIsDouble;
    return sCell;
}

SMeasurementRow Row(double fJulianDate, double fKey, std::vector<SLineMeasurement> vCells)
{
    SMeasurementRow sRow;
    sRow.fJulianDate = fJulianDate;
    sRow.fIntensitySum = fKey;
    sRow.pasLineMeasurement = std::move(vCells);
    return sRow;
}

bool Save(CMatrix& oMatrix, const std::string& sFolder, const char* pcName)
{
    const std::string sPath = sFolder + "/" + pcName;
    if (oMatrix.SaveMatrix(sPath.c_str())) return true;
    std::fprintf(stderr, "cannot write %s\n", sPath.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <line list>\n", argv[0]);
        return 2;
    }
    const std::string sFolder = argv[1];
    bool bOk = true;

    CMatrix oEmpty;
    bOk = Save(oEmpty, sFolder, "empty.mtx") && bOk;

    // Two rows: one with a double cell, one without cells; coordinates and a line list.
    CMatrix oTwo;
    oTwo.SetObjectCoordinates(5.0, 35.25, -5.0, -23.5);
    oTwo.SetGeographicCoordinates(-13.0, -24.0, 52.0, 31.0);
    if (!oTwo.LoadInertialLines(argv[2])) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    oTwo.SetFileName("lab-lines.txt");
    oTwo.InsertMeasurementRow(Row(2451545.25, 1234.5, {Cell(2, -5.5, 40.25, true)}));
    oTwo.InsertMeasurementRow(Row(2451546.5, 987.25, {}));
    bOk = Save(oTwo, sFolder, "two-rows.mtx") && bOk;

    // Several rows with several keys, a cross-correlation row (key 0 alone), names that
    // fill their fields.
    CMatrix oMany;
    oMany.SetObjectCoordinates(18.0, 36.9, 38.0, 47.0);
    oMany.SetFileName("a-file-name-of-31-characters.tx");
    for (int i = 0; i < 6; i++)
        oMany.InsertMeasurementRow(Row(2455000.0 + 0.1 * i, 100.0 + i,
                                       {Cell(0, 1.0 * i, 0.0, false), Cell(1, -2.0 * i, 3.0 * i, true),
                                        Cell(3, 0.5 * i, 0.0, false)}));
    SLineMeasurement sCorrelation;
    sCorrelation.fRadialVelocity1 = -12.5;
    oMany.InsertMeasurementRow(Row(2455002.0, 55.5, {sCorrelation}));
    bOk = Save(oMany, sFolder, "many-rows.mtx") && bOk;

    return bOk ? 0 : 1;
}
