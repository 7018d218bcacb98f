// N-dimensional array in column-major order; blocks receive their vector and
// matrix parameters (filter roots, FIR taps, LFSR taps) in it.
#pragma once

#include <cstddef>
#include <utility>

namespace Quenrix {

// Elements sit in one buffer in column-major order. The dimension and stride arrays hold at least
// NumDimensions() entries and only ever grow. The buffer's capacity (MaxElements) only grows too,
// so a smaller shape keeps its storage and later growth within that capacity allocates nothing.
template <class T>
class Matrix {
public:
    // Memory that runs out leaves every Matrix as it was, with nothing
    // freed twice or lost: each array is replaced only once its successor
    // is allocated.
    Matrix()
        : m_pData(nullptr), m_nDimensions(2), m_piDimension(new size_t[2]()),
          m_iNumElements(0), m_iMaxElements(0), m_piColumnMajorStride(nullptr)
    {
        // The constructor has not finished, so no destructor runs if this allocation throws: the
        // dimension array has to be freed here.
        try {
            m_piColumnMajorStride = new size_t[2]();
        } catch (...) {
            delete[] m_piDimension;
            throw;
        }
    }

    // Once the delegated constructor returns, the object counts as built, so if Resize then
    // throws, the destructor frees what that constructor allocated.
    Matrix(size_t iRows, size_t iColumns) : Matrix() { Resize(iRows, iColumns); }

    Matrix(const Matrix& other) : Matrix() { *this = other; }

    Matrix& operator=(const Matrix& other)
    {
        if (this == &other)
            return *this;
        // Shape and capacity come first. A grown buffer drops its old values, but the loop below
        // overwrites every element in use.
        ResizeMultidimensional(other.m_nDimensions, other.m_piDimension);
        for (size_t k = 0; k < m_iNumElements; ++k)
            m_pData[k] = other.m_pData[k];
        return *this;
    }

    ~Matrix()
    {
        delete[] m_pData;
        delete[] m_piDimension;
        delete[] m_piColumnMajorStride;
    }

    void Resize(size_t iRows, size_t iColumns)
    {
        const size_t dims[2] = {iRows, iColumns};
        ResizeMultidimensional(2, dims);
    }

    void ResizeMultidimensional(size_t nDimensions, const size_t* piDimension)
    {
        // Only a higher count of dimensions reallocates; a lower one keeps the longer arrays and
        // just lowers m_nDimensions.
        if (m_nDimensions < nDimensions) {
            size_t* dimensions = new size_t[nDimensions]();
            size_t* strides = nullptr;
            try {
                strides = new size_t[nDimensions]();
            } catch (...) {
                delete[] dimensions;
                throw;
            }
            // Copied, so that a failure below still leaves a whole Matrix.
            for (size_t i = 0; i < m_nDimensions; ++i) {
                dimensions[i] = m_piDimension[i];
                strides[i] = m_piColumnMajorStride[i];
            }
            delete[] m_piDimension;
            delete[] m_piColumnMajorStride;
            m_piDimension = dimensions;
            m_piColumnMajorStride = strides;
        }
        // No dimensions means no elements, not the empty product: {3, 4} gives 12, {0, 5} gives 0,
        // {} gives 0.
        size_t n = nDimensions ? 1 : 0;
        for (size_t i = 0; i < nDimensions; ++i)
            n *= piDimension[i];
        // Within the capacity, the values already in storage stay where they were, in storage
        // order.
        if (m_iMaxElements < n)
            SetMaxElements(n);
        m_nDimensions = nDimensions;
        for (size_t i = 0; i < nDimensions; ++i)
            m_piDimension[i] = piDimension[i];
        m_iNumElements = n;
        // Each stride is the product of the dimensions before it: {3, 4, 2} gives strides {1, 3,
        // 12}.
        size_t stride = 1;
        for (size_t i = 0; i < nDimensions; ++i) {
            m_piColumnMajorStride[i] = stride;
            stride *= m_piDimension[i];
        }
    }

    // Grows the capacity; the element values are not kept.
    void SetMaxElements(size_t iMaxElements)
    {
        if (iMaxElements <= m_iMaxElements)
            return;
        // The new elements are value-initialised, so a grown Matrix reads T() everywhere.
        T* data = new T[iMaxElements]();
        delete[] m_pData;
        m_pData = data;
        m_iMaxElements = iMaxElements;
    }

    // Copies min(iSize, NumElements()) values in storage order, zeroes the rest.
    void CopyFrom(const T* pData, size_t iSize)
    {
        // With 6 elements and iSize 4, elements 0..3 come from pData and 4..5 become zero.
        const size_t n = iSize < m_iNumElements ? iSize : m_iNumElements;
        for (size_t k = 0; k < n; ++k)
            m_pData[k] = pData[k];
        for (size_t k = n; k < m_iNumElements; ++k)
            m_pData[k] = T(0);
    }

    size_t NumElements() const { return m_iNumElements; }
    size_t NumDimensions() const { return m_nDimensions; }
    size_t NumRows() const { return m_nDimensions > 0 ? m_piDimension[0] : 0; }
    size_t NumColumns() const { return m_nDimensions > 1 ? m_piDimension[1] : 0; }
    const size_t* Dimensions() const { return m_piDimension; }
    size_t Size(size_t iDimension) const
    {
        // A dimension past the last one counts as 1, as a trailing singleton would.
        return iDimension < m_nDimensions ? m_piDimension[iDimension] : 1;
    }
    size_t MaxElements() const { return m_iMaxElements; }
    bool IsEmpty() const { return m_iNumElements == 0; }
    bool IsMatrix() const { return m_nDimensions == 2; }
    // Capacity is kept; only the shape goes to 0 by 0.
    void SetEmpty() { Resize(0, 0); }
    void Zero()
    {
        for (size_t k = 0; k < m_iNumElements; ++k)
            m_pData[k] = T(0);
    }
    bool IsSizeEqual(const Matrix& other) const
    {
        if (m_nDimensions != other.m_nDimensions)
            return false;
        for (size_t i = 0; i < m_nDimensions; ++i)
            if (m_piDimension[i] != other.m_piDimension[i])
                return false;
        return true;
    }
    bool operator==(const Matrix& other) const
    {
        if (!IsSizeEqual(other))
            return false;
        for (size_t k = 0; k < m_iNumElements; ++k)
            if (!(m_pData[k] == other.m_pData[k]))
                return false;
        return true;
    }
    bool operator!=(const Matrix& other) const { return !(*this == other); }

    T* GetBuffer() { return m_pData; }
    const T* GetBuffer() const { return m_pData; }
    // Exchanges pointers and counts only, so nothing is allocated or copied element by element.
    void Swap(Matrix& other)
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nDimensions, other.m_nDimensions);
        std::swap(m_piDimension, other.m_piDimension);
        std::swap(m_iNumElements, other.m_iNumElements);
        std::swap(m_iMaxElements, other.m_iMaxElements);
        std::swap(m_piColumnMajorStride, other.m_piColumnMajorStride);
    }

    // Index in storage order, unchecked against NumElements.
    T& operator()(size_t k) { return m_pData[k]; }
    const T& operator()(size_t k) const { return m_pData[k]; }
    // Column-major: with 3 rows, (1, 2) is element 1 + 2 * 3 = 7. Only the first two dimensions
    // take part, whatever NumDimensions is.
    T& operator()(size_t r, size_t c) { return m_pData[r + c * NumRows()]; }
    const T& operator()(size_t r, size_t c) const { return m_pData[r + c * NumRows()]; }
    T& Get(size_t k) { return m_pData[k]; }

private:
    // MaxElements slots, the first NumElements of them in use.
    T* m_pData;
    size_t m_nDimensions;
    size_t* m_piDimension;
    size_t m_iNumElements;
    size_t m_iMaxElements;
    size_t* m_piColumnMajorStride;
};

} // namespace Quenrix
