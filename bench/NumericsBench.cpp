// Spline set-up and evaluation on a large template, and the grid search's own cost per
// grid point with a trivial cost function.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/CubicSplineClass.h"
#include "foundation/OptimizationClass.h"

namespace {

CMeasuredDataArray SpectrumLike(long n)
{
    CMeasuredDataArray oPoints;
    oPoints.SetArraySize(n);
    for (long i = 0; i < n; ++i) {
        const double fX = std::log(4000.0 + 0.05 * i);
        oPoints.SetX(i, fX);
        oPoints.SetY(i, 1.0 - 0.3 * std::exp(-0.5 * std::pow((i % 500 - 250) / 20.0, 2)));
    }
    return oPoints;
}

// SetData on 100 000 points, then 1 000 000 evaluations spread over the range.
void BM_SplineSetDataAndMillionEvaluations(benchmark::State& state)
{
    const long n = 100000;
    const CMeasuredDataArray oPoints = SpectrumLike(n);
    const double fFirst = oPoints.GetX(0), fLast = oPoints.GetX(n - 1);
    std::mt19937 oGen(7);
    std::uniform_real_distribution<double> oX(fFirst, fLast);
    std::vector<double> afProbe(1000000);
    for (double& f : afProbe) f = oX(oGen);

    for (auto _ : state) {
        CCubicSpline oSpline;
        oSpline.SetData(oPoints);
        double fSum = 0.0;
        for (double fX : afProbe) fSum += oSpline.Evaluate(fX);
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_SplineSetDataAndMillionEvaluations)->Unit(benchmark::kMillisecond);

// A grid four times as fine as 100 000 points, evaluated in ascending order as the
// resampling of a spectrum does: each value searched for by bisection, and each search
// started where the last one ended.
std::vector<double> FineGrid(const CMeasuredDataArray& oPoints)
{
    const long n = oPoints.GetArraySize();
    std::vector<double> afGrid(static_cast<size_t>(4 * (n - 1) + 1));
    for (size_t j = 0; j < afGrid.size(); ++j)
        afGrid[j] = oPoints.GetX(0) + j * (oPoints.GetX(n - 1) - oPoints.GetX(0)) / (afGrid.size() - 1);
    return afGrid;
}

void BM_SplineAscendingGridBisected(benchmark::State& state)
{
    const CMeasuredDataArray oPoints = SpectrumLike(100000);
    const std::vector<double> afGrid = FineGrid(oPoints);
    CCubicSpline oSpline;
    oSpline.SetData(oPoints);
    for (auto _ : state) {
        double fSum = 0.0;
        for (double fX : afGrid) fSum += oSpline.Evaluate(fX);
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_SplineAscendingGridBisected)->Unit(benchmark::kMillisecond);

void BM_SplineAscendingGridWalked(benchmark::State& state)
{
    const CMeasuredDataArray oPoints = SpectrumLike(100000);
    const std::vector<double> afGrid = FineGrid(oPoints);
    CCubicSpline oSpline;
    oSpline.SetData(oPoints);
    for (auto _ : state) {
        double fSum = 0.0;
        long lInterval = 0;
        for (double fX : afGrid) fSum += oSpline.EvaluateNear(fX, lInterval);
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_SplineAscendingGridWalked)->Unit(benchmark::kMillisecond);

void BM_SplineSetData(benchmark::State& state)
{
    const CMeasuredDataArray oPoints = SpectrumLike(state.range(0));
    for (auto _ : state) {
        CCubicSpline oSpline;
        oSpline.SetData(oPoints);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplineSetData)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Three varied parameters of 100 steps: 101^3 grid points against a cost that only
// reads the values.
class CTrivialCost : public COptimization {
public:
    CTrivialCost()
    {
        m_paoParameters.assign(3, SOptimizationParameter{0, 0, 0, 1, 100, false});
        SetNumberParameters(3);
        SetDataArray(CMeasuredDataArray());
    }
    double CostFunction() override
    {
        return m_paoParameters[0].fValue + m_paoParameters[1].fValue - m_paoParameters[2].fValue;
    }
};

void BM_GridSearchPerGridPoint(benchmark::State& state)
{
    CTrivialCost oOpt;
    for (auto _ : state) {
        oOpt.Optimize();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 101 * 101 * 101);
}
BENCHMARK(BM_GridSearchPerGridPoint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
