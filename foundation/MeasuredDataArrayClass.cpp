/*
 * Holds x and y in two separately owned arrays of one length, with m_lArraySize 0 exactly when
 * both are null. Copying and Crop fill new arrays before they replace the old ones. The moves
 * leave the source empty so that it keeps the same rule. Element access checks the index by
 * assertion, while GetXValues and GetYValues hand out the raw arrays for bulk reads.
 */
#include "foundation/MeasuredDataArrayClass.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/system/SysAssert.h"

CMeasuredDataArray::CMeasuredDataArray() : m_lArraySize(0) {}

// Starting from the empty state lets the copy assignment treat this object like any other target.
CMeasuredDataArray::CMeasuredDataArray(const CMeasuredDataArray& oOther) : m_lArraySize(0)
{
    *this = oOther;
}

CMeasuredDataArray& CMeasuredDataArray::operator=(const CMeasuredDataArray& oOther)
{
    if (this == &oOther) return *this;
    // An empty source empties this array instead of allocating arrays of size 0, which keeps the
    // rule that size 0 means null arrays.
    if (oOther.m_lArraySize <= 0) {
        Reset();
        return *this;
    }
    // Build the copy first so that an exhausted memory leaves this array as it was.
    std::unique_ptr<double[]> pafx(new double[oOther.m_lArraySize]);
    std::unique_ptr<double[]> pafy(new double[oOther.m_lArraySize]);
    for (long i = 0; i < oOther.m_lArraySize; ++i) {
        pafx[i] = oOther.m_pafx[i];
        pafy[i] = oOther.m_pafy[i];
    }
    m_pafx = std::move(pafx);
    m_pafy = std::move(pafy);
    m_lArraySize = oOther.m_lArraySize;
    return *this;
}

CMeasuredDataArray::CMeasuredDataArray(CMeasuredDataArray&& oOther) noexcept
    : m_pafx(std::move(oOther.m_pafx)), m_pafy(std::move(oOther.m_pafy)), m_lArraySize(oOther.m_lArraySize)
{
    // The moved-from pointers are null, so its size must be 0 as well.
    oOther.m_lArraySize = 0;
}

CMeasuredDataArray& CMeasuredDataArray::operator=(CMeasuredDataArray&& oOther) noexcept
{
    if (this == &oOther) return *this;
    m_pafx = std::move(oOther.m_pafx);
    m_pafy = std::move(oOther.m_pafy);
    m_lArraySize = oOther.m_lArraySize;
    oOther.m_lArraySize = 0;
    return *this;
}

CMeasuredDataArray::~CMeasuredDataArray() = default;

void CMeasuredDataArray::Reset()
{
    m_pafx.reset();
    m_pafy.reset();
    m_lArraySize = 0;
}

void CMeasuredDataArray::SetArraySize(long lArraySize)
{
    Reset();
    if (lArraySize <= 0) return;
    // The parentheses value-initialize the new arrays, so every x and y starts at 0.0.
    m_pafx.reset(new double[lArraySize]());
    m_pafy.reset(new double[lArraySize]());
    m_lArraySize = lArraySize;
}

long CMeasuredDataArray::GetArraySize() const { return m_lArraySize; }

void CMeasuredDataArray::SetX(long lIndex, double fValue)
{
    SYS_ASSERT(lIndex>=0 && lIndex<m_lArraySize);
    m_pafx[lIndex] = fValue;
}

void CMeasuredDataArray::SetY(long lIndex, double fValue)
{
    SYS_ASSERT(lIndex>=0 && lIndex<m_lArraySize);
    m_pafy[lIndex] = fValue;
}

double CMeasuredDataArray::GetX(long lIndex) const
{
    SYS_ASSERT(lIndex>=0 && lIndex<m_lArraySize);
    return m_pafx[lIndex];
}

double CMeasuredDataArray::GetY(long lIndex) const
{
    SYS_ASSERT(lIndex>=0 && lIndex<m_lArraySize);
    return m_pafy[lIndex];
}

const double* CMeasuredDataArray::GetXValues() const { return m_pafx.get(); }

const double* CMeasuredDataArray::GetYValues() const { return m_pafy.get(); }

void CMeasuredDataArray::SetData(const double* pfaValuesX, const double* pfaValuesY, long lArraySize)
{
    SYS_ASSERT(pfaValuesX!=NULL && pfaValuesY!=0 && lArraySize>0);
    SetArraySize(lArraySize);
    for (long i = 0; i < lArraySize; ++i) {
        m_pafx[i] = pfaValuesX[i];
        m_pafy[i] = pfaValuesY[i];
    }
}

void CMeasuredDataArray::Crop(long lFirst, long lLast)
{
    SYS_ASSERT(m_pafx != NULL && m_pafy != NULL);
    // Example: on 10 pairs, Crop(-3, 4) keeps pairs 0 .. 4 and Crop(7, 3) empties the array. An
    // array that is already empty fails the assertion above.
    if (lFirst < 0) lFirst = 0;
    if (lLast > m_lArraySize - 1) lLast = m_lArraySize - 1;
    if (lLast < lFirst) {
        Reset();
        return;
    }
    const long lNewSize = lLast - lFirst + 1;
    std::unique_ptr<double[]> pafx(new double[lNewSize]);
    std::unique_ptr<double[]> pafy(new double[lNewSize]);
    for (long i = 0; i < lNewSize; ++i) {
        pafx[i] = m_pafx[lFirst + i];
        pafy[i] = m_pafy[lFirst + i];
    }
    m_pafx = std::move(pafx);
    m_pafy = std::move(pafy);
    m_lArraySize = lNewSize;
}

void CMeasuredDataArray::LogX()
{
    for (long i = 0; i < m_lArraySize; ++i) m_pafx[i] = std::log(m_pafx[i]);
}

long CMeasuredDataArray::FindNearestIndex(double fValue) const
{
    SYS_ASSERT(m_lArraySize>0);
    long lLow = 0;
    long lHigh = m_lArraySize - 1;
    // Once each bound has moved, x[lLow] < fValue <= x[lHigh] holds. The loop ends with the bounds
    // adjacent, or equal for a single pair.
    while (lLow + 1 < lHigh) {
        const long lMiddle = (lLow + lHigh) / 2;
        if (fValue > m_pafx[lMiddle]) lLow = lMiddle;
        else lHigh = lMiddle;
    }
    // Halfway between the two neighbours counts for the upper one.
    return (m_pafx[lLow] + m_pafx[lHigh]) * 0.5 > fValue ? lLow : lHigh;
}
