// The small dense matrix the fits work with: element access, product and inverse by
// Gauss-Jordan elimination with partial pivoting, stored in an Eigen matrix.
#pragma once

#include <Eigen/Dense>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace math {

// Raised by the matrix operations; what() carries the kit's message text.
class matrix_error : public std::logic_error {
public:
    explicit matrix_error(const std::string& sMessage) : std::logic_error(sMessage) {}
};

template <class T>
class matrix {
public:
    typedef Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic> storage_type;

    matrix() : m_oData(storage_type::Zero(1, 1)) {}
    // A rows x cols matrix of zeros.
    matrix(std::size_t nRows, std::size_t nCols)
        : m_oData(storage_type::Zero(static_cast<Eigen::Index>(nRows), static_cast<Eigen::Index>(nCols)))
    {
    }

    std::size_t RowNo() const { return static_cast<std::size_t>(m_oData.rows()); }
    std::size_t ColNo() const { return static_cast<std::size_t>(m_oData.cols()); }

    T& operator()(std::size_t nRow, std::size_t nCol)
    {
        CheckIndex(nRow, nCol);
        return m_oData(static_cast<Eigen::Index>(nRow), static_cast<Eigen::Index>(nCol));
    }
    const T& operator()(std::size_t nRow, std::size_t nCol) const
    {
        CheckIndex(nRow, nCol);
        return m_oData(static_cast<Eigen::Index>(nRow), static_cast<Eigen::Index>(nCol));
    }

    matrix operator*(const matrix& oOther) const
    {
        if (ColNo() != oOther.RowNo())
            throw matrix_error("matrixT::operator*: Inconsistent matrix sizes in multiplication!");
        matrix oResult;
        oResult.m_oData = m_oData * oOther.m_oData;
        return oResult;
    }

    // The inverse. Gauss-Jordan with partial pivoting: the pivot of each column is the
    // entry of largest magnitude at or below the diagonal (the first of equal ones),
    // and a pivot of exactly zero means the matrix is singular.
    matrix operator!() const
    {
        if (RowNo() != ColNo()) throw matrix_error("matrixT::operator!: Inversion of a non-square matrix");
        const Eigen::Index n = m_oData.rows();
        storage_type oA = m_oData;
        storage_type oInv = storage_type::Identity(n, n);
        for (Eigen::Index k = 0; k < n; ++k) {
            Eigen::Index lPivot = k;
            T fLargest = std::abs(oA(k, k));
            for (Eigen::Index r = k + 1; r < n; ++r) {
                if (std::abs(oA(r, k)) > fLargest) {
                    fLargest = std::abs(oA(r, k));
                    lPivot = r;
                }
            }
            if (fLargest == T(0)) throw matrix_error("matrixT::operator!: Inversion of a singular matrix");
            if (lPivot != k) {
                oA.row(k).swap(oA.row(lPivot));
                oInv.row(k).swap(oInv.row(lPivot));
            }
            const T fPivot = oA(k, k);
            oA.row(k) /= fPivot;
            oInv.row(k) /= fPivot;
            for (Eigen::Index r = 0; r < n; ++r) {
                if (r == k) continue;
                const T fFactor = oA(r, k);
                if (fFactor == T(0)) continue;
                oA.row(r) -= fFactor * oA.row(k);
                oInv.row(r) -= fFactor * oInv.row(k);
            }
        }
        matrix oResult;
        oResult.m_oData = std::move(oInv);
        return oResult;
    }

private:
    void CheckIndex(std::size_t nRow, std::size_t nCol) const
    {
        if (nRow >= RowNo() || nCol >= ColNo()) throw matrix_error("matrixT::operator(): Index out of range!");
    }

    storage_type m_oData;
};

}  // namespace math
