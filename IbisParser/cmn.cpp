#include "cmn.h"
#include "cmn_pow5.h"

#include "errlog.h"
#include "parse.h"

#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#define CMN_MODULE_PATH "IbisParser/cmn"

/* The number readers refuse values that are not finite with isfinite, which
 * these options let the compiler fold to true. */
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "cmn.cpp must be compiled without -ffast-math / -ffinite-math-only"
#endif

namespace {

/* Longest text that the record-field setters copy or quote. */
const unsigned kSetStrLimit = 2176;

/* Longest file name a record holds (the field holds one byte more). */
const size_t kFileNameLimit = 1024;

/* The blanks of the C locale, whatever locale the process has: a host may
 * have set one that counts other bytes as blanks (0xA0 in Windows-1252). */
inline int s_Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* The size as the allocator messages print it; a request beyond their field
 * shows as the largest value rather than wrapping round to a small one. */
unsigned s_RequestSize(size_t size) { return size > UINT_MAX ? UINT_MAX : (unsigned)size; }

} // namespace

extern "C" {

int gbAllowAnyLineLength = 0;

const char* const ReservedWords[] = {"GND", "NC", "POWER", "CIRCUITCALL", "NA", ""};

void CMN_AssertFailed(const char* module, int line)
{
    printf("%s:%d:assertion failed.\n", module ? module : "", line);
    fflush(stdout);
    abort();
}

/* ---- Memory ---- */

int CMN_malloc(void** slot, size_t size)
{
    CMN_ASSERT(slot != NULL);
    CMN_ASSERT(size != 0);
    *slot = calloc(1, size);
    if (*slot == NULL) {
        ERRLOG_ErrorNew(1906, s_RequestSize(size));
        return 0;
    }
    return 1;
}

int CMN_realloc(void** slot, size_t size)
{
    CMN_ASSERT(slot != NULL);
    CMN_ASSERT(size != 0);
    void* grown = realloc(*slot, size);
    if (grown == NULL) {
        /* The slot is cleared, so nothing else can reach the old block:
         * release it rather than leak it. */
        free(*slot);
        *slot = NULL;
        ERRLOG_ErrorNew(1907, s_RequestSize(size));
        return 0;
    }
    *slot = grown;
    return 1;
}

void CMN_free(void* p)
{
    CMN_ASSERT(p != NULL);
    free(p);
}

void CMN_freeSetNull(void** slot)
{
    CMN_ASSERT(slot != NULL);
    CMN_ASSERT(*slot != NULL);
    free(*slot);
    *slot = NULL;
}

char* CMN_StrMake(const char* s)
{
    if (s == NULL)
        return NULL;
    void* copy = NULL;
    size_t len = strlen(s);
    if (!CMN_malloc(&copy, len + 1)) {
        ERRLOG_BugNew(1908, CMN_MODULE_PATH, __LINE__);
        return NULL;
    }
    memcpy(copy, s, len);
    return (char*)copy;
}

char* CMN_StrMakeN(const char* s, int n)
{
    if (s == NULL || n < 0)
        return NULL;
    char* copy = (char*)calloc(1, (size_t)n + 1);
    if (copy == NULL)
        return NULL;
    /* Never read past the end of a source shorter than n. */
    memcpy(copy, s, strnlen(s, (size_t)n));
    return copy;
}

/* ---- Strings ---- */

char* CMN_strncpy(char* dst, const char* src, size_t n)
{
    strncpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char* CMN_ultoa(unsigned long v)
{
    static char s_sBuffer[24];
    snprintf(s_sBuffer, sizeof s_sBuffer, "%lu", v);
    return s_sBuffer;
}

/* Case is folded for the ASCII letters alone, as the C locale folds it,
 * whatever locale the process has: keywords, names and file names of the
 * format are ASCII. */
static inline unsigned char s_UpperAscii(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c;
}

static inline unsigned char s_LowerAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

int CMN_StrSameIC(const char* a, const char* b)
{
    CMN_ASSERT(a != NULL);
    CMN_ASSERT(b != NULL);
    for (;; ++a, ++b) {
        if (s_UpperAscii((unsigned char)*a) != s_UpperAscii((unsigned char)*b))
            return 0;
        if (*a == '\0')
            return 1;
    }
}

int CMN_StrSameICn(const char* a, const char* b, size_t n)
{
    CMN_ASSERT(a != NULL);
    CMN_ASSERT(b != NULL);
    CMN_ASSERT(n != 0);
    for (size_t i = 0; i < n; ++i) {
        if (s_UpperAscii((unsigned char)a[i]) != s_UpperAscii((unsigned char)b[i]))
            return 0;
        if (a[i] == '\0')
            return 1;
    }
    return 1;
}

int CMN_MatchKeyword(const char* tableName, char* text)
{
    CMN_ASSERT(tableName != NULL);
    CMN_ASSERT(text != NULL);
    for (char* p = text; *p; ++p)
        if (s_Blank(*p))
            *p = '_';
    return CMN_StrSameIC(tableName, text);
}

void CMN_ConvertToUpper(char* s)
{
    for (; s && *s; ++s)
        *s = (char)s_UpperAscii((unsigned char)*s);
}

void CMN_ConvertToLower(char* s)
{
    for (; s && *s; ++s)
        *s = (char)s_LowerAscii((unsigned char)*s);
}

int CMN_AnyUpper(const char* s)
{
    for (; s && *s; ++s)
        if (isupper((unsigned char)*s))
            return 1;
    return 0;
}

int CMN_ReservedWord(const char* word)
{
    if (word == NULL)
        return 1;
    for (int i = 0; ReservedWords[i][0] != '\0'; ++i)
        if (CMN_StrSameIC(ReservedWords[i], word))
            return 0;
    return 1;
}

void CMN_ReservedWordErr(const char* word)
{
    if (CMN_ReservedWord(word) == 0)
        ERRLOG_LineErrorNew(1916, word);
}

/* ---- Scanning ---- */

int CMN_IsWhitespace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* A long run of blanks is ordinary input (a host's parameter string, a
 * padded line), so every run is followed to its end, whatever the reader's
 * line-length switch says. */
void CMN_EatWhitespace(char** cursor)
{
    CMN_ASSERT(cursor != NULL);
    CMN_ASSERT(*cursor != NULL);
    char* p = *cursor;
    while (*p && s_Blank(*p))
        ++p;
    *cursor = p;
}

void CMN_EatNonWhitespace(char** cursor)
{
    CMN_ASSERT(cursor != NULL);
    CMN_ASSERT(*cursor != NULL);
    char* p = *cursor;
    while (*p && !s_Blank(*p))
        ++p;
    *cursor = p;
}

int CMN_EatKeyword(char** cursor)
{
    CMN_ASSERT(cursor != NULL);
    CMN_ASSERT(*cursor != NULL);
    char* p = *cursor;
    while (*p && *p != ']')
        ++p;
    if (*p == '\0') {
        *cursor = p;
        return 0;
    }
    ++p;
    CMN_EatWhitespace(&p);
    *cursor = p;
    return 1;
}

void CMN_TerminateEnd(char* s)
{
    CMN_ASSERT(s != NULL);
    size_t len = strlen(s);
    while (len > 1 && s_Blank(s[len - 1]))
        s[--len] = '\0';
}

/* ---- Token splitting ---- */

const char* CMN_NextToken(const char* text, char extra, size_t* len)
{
    CMN_ASSERT(text != NULL && len != NULL);
    const char* p = text;
    while (*p && s_Blank(*p))
        ++p;
    if (*p == '\0') {
        *len = 0;
        return NULL;
    }
    const char* end = p;
    if (extra != '\0' && *end == extra)
        ++end;
    else
        while (*end != '\0' && *end != ' ' && *end != '\t' && !(extra != '\0' && *end == extra))
            ++end;
    *len = (size_t)(end - p);
    return p;
}

/* The slots and the text of the tokens kept are one block (tables of many
 * thousand rows are split a line at a time): CMN_ArgFree releases it. */
int CMN_ArgParsePlus(const char* text, int max, char extra, ARG_LIST* list)
{
    CMN_ASSERT(list != NULL);
    list->iMaxArgs = max;
    list->iCount = 0;
    list->iTotal = 0;
    size_t textBytes = 0;
    int total = 0;
    size_t n = 0;
    if (text != NULL) {
        for (const char* p = CMN_NextToken(text, extra, &n); p != NULL;
             p = CMN_NextToken(p + n, extra, &n)) {
            if (total < max)
                textBytes += n + 1;
            ++total;
        }
    }
    if (max > 0) {
        if (!CMN_malloc((void**)&list->psArgs, (size_t)max * sizeof(char*) + textBytes)) {
            ERRLOG_BugNew(1908, CMN_MODULE_PATH, __LINE__);
            return 0;
        }
    }
    list->iTotal = total;
    if (text == NULL || max <= 0)
        return 1;
    int all = CMN_SplitInto(text, extra, max, (char*)(list->psArgs + max),
                            (const char**)list->psArgs);
    list->iCount = all < max ? all : max;
    return 1;
}

int CMN_SplitInto(const char* text, char extra, int max, char* store, const char** tokens)
{
    CMN_ASSERT(text != NULL && store != NULL && tokens != NULL);
    int total = 0;
    size_t n = 0;
    for (const char* p = CMN_NextToken(text, extra, &n); p != NULL;
         p = CMN_NextToken(p + n, extra, &n), total++) {
        if (total >= max)
            continue;
        memcpy(store, p, n);
        store[n] = '\0';
        tokens[total] = store;
        store += n + 1;
    }
    return total;
}

int CMN_ArgParse(const char* text, int max, ARG_LIST* list)
{
    return CMN_ArgParsePlus(text, max, '\0', list);
}

/* The slot array is cleared after release, so a second free is an
 * assertion stop rather than a double release. */
void CMN_ArgFree(ARG_LIST* list)
{
    CMN_ASSERT(list != NULL);
    CMN_ASSERT(list->psArgs != NULL);
    free(list->psArgs);
    list->psArgs = NULL;
}

/* ---- Setting record fields from keyword text ---- */

char* CMN_SetStr(char* dst, const char* src, unsigned maxLen, const char* kwName)
{
    CMN_ASSERT(dst != NULL);
    CMN_ASSERT(src != NULL);
    CMN_ASSERT(kwName != NULL);
    CMN_ASSERT(maxLen != 0);
    unsigned len = maxLen < kSetStrLimit ? maxLen : kSetStrLimit;
    size_t srcLen = strlen(src);
    if (srcLen > len)
        ERRLOG_LineErrorNew(1912, kwName, src, len);
    else if (srcLen == 0)
        ERRLOG_LineErrorNew(1913, kwName);
    return CMN_strncpy(dst, src, len);
}

int CMN_SetKeywordStr(char* dst, const char* src, unsigned maxLen, const char* kwName)
{
    CMN_ASSERT(dst != NULL);
    CMN_ASSERT(kwName != NULL);
    if (dst[0] != '\0') {
        ERRLOG_LineErrorNew(1911, kwName);
        return 0;
    }
    CMN_SetStr(dst, src, maxLen, kwName);
    return 1;
}

int CMN_SetFilenameStr(char* dst, const char* src, unsigned maxLen, const char* kwName)
{
    CMN_ASSERT(dst != NULL);
    CMN_ASSERT(src != NULL);
    CMN_ASSERT(kwName != NULL);
    if (dst[0] != '\0') {
        ERRLOG_LineErrorNew(1911, kwName);
        return 0;
    }
    size_t srcLen = strlen(src);
    if (srcLen > maxLen)
        ERRLOG_LineErrorNew(1914, kwName, src, maxLen < kSetStrLimit ? maxLen : kSetStrLimit);
    else if (srcLen == 0)
        ERRLOG_LineErrorNew(1913, kwName);
    CMN_strncpy(dst, src, kFileNameLimit);
    return 1;
}

void CMN_TestRequiredKeyword(const char* kwName, int found)
{
    CMN_ASSERT(kwName != NULL);
    if (found == 0) {
        char fileName[kFileNameLimit + 1];
        ERRLOG_ErrorNew(1915, kwName, PARSE_GetFileName(fileName));
    }
}

/* ---- Values, columns, files and lines ---------------------------------- */

int CMN_IsDirSeparator(char c)
{
#ifdef _WIN32
    if (c == '/') return 1;
#endif
    return c == CMN_DIR_SEPARATOR;
}

/* 1 when path begins with a drive letter and ':' (Windows builds only). */
static int s_HasDrive(const char* path)
{
#ifdef _WIN32
    char letter = (char)(path[0] | 0x20);
    return letter >= 'a' && letter <= 'z' && path[1] == ':';
#else
    (void)path;
    return 0;
#endif
}

int CMN_IsAbsolutePath(const char* path)
{
    CMN_ASSERT(path != NULL);
    /* "X:name" names the current folder of drive X, not one beside the file
     * that holds the name. */
    return CMN_IsDirSeparator(path[0]) || s_HasDrive(path);
}

int CMN_JoinDir(const char* dir, const char* name, char* out, size_t size)
{
    CMN_ASSERT(dir != NULL && name != NULL && out != NULL && size > 0);
    /* An absolute name stands for itself wherever the naming file lies. */
    if (CMN_IsAbsolutePath(name)) dir = "";
    size_t dirLen = strlen(dir), nameLen = strlen(name);
    /* A bare drive ("X:") takes the name as it is, in its current folder. */
    int addSep = dirLen > 0 && !CMN_IsDirSeparator(dir[dirLen - 1]) &&
                 !(dirLen == 2 && s_HasDrive(dir));
    if (dirLen + (addSep ? 1 : 0) + nameLen >= size) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, dir, dirLen);
    if (addSep) out[dirLen++] = CMN_DIR_SEPARATOR;
    memcpy(out + dirLen, name, nameLen + 1);
    return 1;
}

const char* CMN_LastDirSeparator(const char* path)
{
    CMN_ASSERT(path != NULL);
    const char* last = NULL;
    for (const char* p = path; *p; p++)
        if (CMN_IsDirSeparator(*p)) last = p;
    return last;
}

char gsFilePath_ibs[1025] = "";
int gbAllowAnyCharacter = 0;
/* CMN_OpenFile opens only regular files (CMN_RegularFilesOnly). */
static int gbRegularFilesOnly = 0;

/* The scale letters after a number: each stands for a power of ten, which
 * the number reader adds to the number's own exponent, so that the value is
 * rounded once.  Returns the power of c and sets *found when c is one; 'M' is
 * mega and 'm' milli. */
static int s_ScalePower(char c, int* found)
{
    int power;
    switch (c) {
    case 'T': power = 12; break;
    case 'G': power = 9; break;
    case 'M': power = 6; break;
    case 'k': power = 3; break;
    case 'm': power = -3; break;
    case 'u': power = -6; break;
    case 'n': power = -9; break;
    case 'p': power = -12; break;
    case 'f': power = -15; break;
    default: return 0;
    }
    *found = 1;
    return power;
}

/* ---- Numbers read alike in every locale ----
 *
 * CMN_StrtodC reads what strtod reads in the C locale, to the same double and
 * the same end, whatever locale the process or the calling thread has set:
 * the models run in a host's process, whose locale may write numbers with a
 * comma.  It reads no locale, sets no errno and changes no state.  A decimal
 * of at most 15 significant digits and a power of ten within 22 is one
 * correctly rounded product or quotient of two exact doubles; any other is
 * decided from its first 19 digits times a 128-bit power of five (Eisel and
 * Lemire), or, where that product cannot tell, worked out exactly in
 * integers.  The value reader of IBIS files reads its numbers through the
 * same code, a scale letter's power of ten counted into the exponent. */

/* An unsigned integer, least significant 32-bit word first.  The largest
 * value the reader makes is 10^1123 shifted left by 63 bits (under 3,800
 * bits). */
typedef struct {
    uint32_t w[128];
    int n; /* words in use; the top one is not 0 */
} s_BigNum;

static void s_BigSet(s_BigNum* b, uint64_t v)
{
    b->n = 0;
    while (v != 0) {
        b->w[b->n++] = (uint32_t)v;
        v >>= 32;
    }
}

/* b = b * m + add */
static void s_BigMulAdd(s_BigNum* b, uint32_t m, uint32_t add)
{
    uint64_t carry = add;
    for (int i = 0; i < b->n; i++) {
        uint64_t t = (uint64_t)b->w[i] * m + carry;
        b->w[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry != 0) {
        CMN_ASSERT(b->n < (int)(sizeof b->w / sizeof b->w[0]));
        b->w[b->n++] = (uint32_t)carry;
    }
}

static void s_BigMulPow10(s_BigNum* b, int k)
{
    static const uint32_t kPow10[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u,
                                      10000000u, 100000000u, 1000000000u};
    for (; k >= 9; k -= 9) s_BigMulAdd(b, kPow10[9], 0);
    if (k > 0) s_BigMulAdd(b, kPow10[k], 0);
}

static int s_BigBits(const s_BigNum* b)
{
    if (b->n == 0) return 0;
    int bits = 32 * (b->n - 1);
    for (uint32_t top = b->w[b->n - 1]; top != 0; top >>= 1) bits++;
    return bits;
}

static void s_BigShiftLeft(s_BigNum* b, int bits)
{
    if (b->n == 0 || bits == 0) return;
    int words = bits / 32, rest = bits % 32;
    int n = b->n + words + 1;
    CMN_ASSERT(n <= (int)(sizeof b->w / sizeof b->w[0]));
    b->w[n - 1] = 0;
    for (int i = b->n - 1; i >= 0; i--) {
        uint64_t t = (uint64_t)b->w[i] << rest;
        b->w[i + words + 1] |= (uint32_t)(t >> 32);
        b->w[i + words] = (uint32_t)t;
    }
    for (int i = 0; i < words; i++) b->w[i] = 0;
    b->n = n;
    while (b->n > 0 && b->w[b->n - 1] == 0) b->n--;
}

static void s_BigShiftRight1(s_BigNum* b)
{
    for (int i = 0; i < b->n; i++)
        b->w[i] = (b->w[i] >> 1) | (i + 1 < b->n ? b->w[i + 1] << 31 : 0);
    while (b->n > 0 && b->w[b->n - 1] == 0) b->n--;
}

static int s_BigCompare(const s_BigNum* a, const s_BigNum* b)
{
    if (a->n != b->n) return a->n < b->n ? -1 : 1;
    for (int i = a->n - 1; i >= 0; i--)
        if (a->w[i] != b->w[i]) return a->w[i] < b->w[i] ? -1 : 1;
    return 0;
}

/* a -= b, where a >= b */
static void s_BigSubtract(s_BigNum* a, const s_BigNum* b)
{
    uint64_t borrow = 0;
    for (int i = 0; i < a->n; i++) {
        uint64_t t = (uint64_t)a->w[i] - (i < b->n ? b->w[i] : 0) - borrow;
        a->w[i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    while (a->n > 0 && a->w[a->n - 1] == 0) a->n--;
}

static double s_FromBits(uint64_t bits)
{
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

static const uint64_t kSignBit = 0x8000000000000000ULL;

/* The double nearest to (m + f) * 2^e2, ties to even, where 0 <= f < 1 and f
 * is not 0 exactly when sticky is set: subnormals as they fall, a value
 * that rounds past the largest double infinite. */
static double s_RoundToDouble(uint64_t m, long long e2, int sticky, int negative)
{
    uint64_t sign = negative ? kSignBit : 0;
    if (m == 0) return s_FromBits(sign);
    while (!(m & kSignBit)) {
        m <<= 1;
        e2--;
    }
    long long top = e2 + 63; /* the value lies in [2^top, 2^(top + 1)) */
    if (top > 1023) return s_FromBits(sign | 0x7ff0000000000000ULL);
    /* The bits of m below the last one the double keeps. */
    long long shift = top >= -1022 ? 11 : 11 + (-1022 - top);
    if (shift > 64) return s_FromBits(sign); /* below half the least subnormal */
    uint64_t q = shift == 64 ? 0 : m >> shift;
    uint64_t rest = shift == 64 ? m : m & ((1ULL << shift) - 1);
    uint64_t half = 1ULL << (shift - 1);
    if (rest > half || (rest == half && (sticky || (q & 1)))) q++;
    if (top < -1022) return s_FromBits(sign | q); /* 2^52 here is the least normal */
    if (q == 1ULL << 53) {
        q >>= 1;
        top++;
        if (top > 1023) return s_FromBits(sign | 0x7ff0000000000000ULL);
    }
    return s_FromBits(sign | (uint64_t)(top + 1023) << 52 | (q & 0x000fffffffffffffULL));
}

void CMN_Mul64Wide(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low)
{
    CMN_ASSERT(high != NULL && low != NULL);
    uint64_t aLo = (uint32_t)a, aHi = a >> 32, bLo = (uint32_t)b, bHi = b >> 32;
    uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    uint64_t mid = (ll >> 32) + (uint32_t)lh + (uint32_t)hl; /* at most 3 * (2^32 - 1) */
    *low = mid << 32 | (uint32_t)ll;
    *high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

static inline void s_Mul64(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 s_Wide;
    s_Wide p = (s_Wide)a * b;
    *high = (uint64_t)(p >> 64);
    *low = (uint64_t)p;
#else
    CMN_Mul64Wide(a, b, high, low);
#endif
}

static inline int s_LeadingZeros(uint64_t v) /* v is not 0 */
{
#if defined(__GNUC__)
    return __builtin_clzll(v);
#else
    int n = 0;
    for (; !(v & kSignBit); v <<= 1) n++;
    return n;
#endif
}

/* The bits of the double nearest to w * 10^q (no sign), for w not 0 and q
 * within the table: 1 when the 128-bit product of w and the power of five
 * decides it, 0 when it lies too close to a point half way between two
 * doubles to tell.  (Lemire, "Number Parsing at a Gigabyte per Second",
 * 2021.) */
static int s_EiselLemire(uint64_t w, int q, uint64_t* bits)
{
    int lz = s_LeadingZeros(w);
    w <<= lz;
    const uint64_t* pow5 = kCmnPow5[q - CMN_POW5_MIN];
    uint64_t hi, lo;
    s_Mul64(w, pow5[0], &hi, &lo);
    if ((hi & 0x1ff) == 0x1ff) { /* the bits kept may change with the rest of the product */
        uint64_t hi2, lo2;
        s_Mul64(w, pow5[1], &hi2, &lo2);
        lo += hi2;
        if (hi2 > lo) hi++;
    }
    /* Past the exponents where the product is exact or the reciprocal
     * close enough, a low word of all ones may hide a carry. */
    if (lo == UINT64_MAX && (q < -27 || q > 55)) return 0;
    int upper = (int)(hi >> 63);
    uint64_t m = hi >> (upper + 9); /* 54 or 55 bits: 53 and one to round by */
    /* floor(q * log2(10)) + 63 + ..., exactly, over the table's range. */
    int scaled = 217706 * q;
    int log2Ten = scaled >= 0 ? scaled >> 16 : -((-scaled + 65535) >> 16);
    int power2 = log2Ten + 63 + upper - lz + 1023; /* the biased exponent */
    if (power2 <= 0) { /* a subnormal: no exact tie can fall here */
        if (-power2 + 1 >= 64) {
            *bits = 0;
            return 1;
        }
        m >>= -power2 + 1;
        m += m & 1;
        m >>= 1;
        *bits = m; /* 2^52, rounded up to, is the least normal's bits */
        return 1;
    }
    /* An exact tie (only for small powers of ten) goes to the even one. */
    if (lo <= 1 && q >= -4 && q <= 23 && (m & 3) == 1 && (m << (upper + 9)) == hi) m &= ~1ULL;
    m += m & 1;
    m >>= 1;
    if (m >= 2ULL << 52) {
        m = 1ULL << 52;
        power2++;
    }
    m &= ~(1ULL << 52);
    *bits = power2 >= 0x7ff ? 0x7ff0000000000000ULL : (uint64_t)power2 << 52 | m;
    return 1;
}

static int s_DigitValue(char c, int base)
{
    int v = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    return v < base ? v : -1;
}

/* The value of a hexadecimal digit, -1 for any other character: a table, as
 * a hexadecimal number's digits are read twice (its end is known before a
 * scale letter after it is). */
namespace {
struct s_HexDigits {
    signed char value[256];
    constexpr s_HexDigits() : value()
    {
        for (int c = 0; c < 256; c++)
            value[c] = (signed char)(c >= '0' && c <= '9'   ? c - '0'
                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    }
};
constexpr s_HexDigits kHexDigits; /* made by the compiler: no code runs at load */
} // namespace

static inline int s_HexDigit(char c) { return kHexDigits.value[(unsigned char)c]; }

static char s_LowerC(char c) { return (char)s_LowerAscii((unsigned char)c); }

/* 1 when text begins with word (lower case), letters of either case. */
static int s_StartsIC(const char* text, const char* word)
{
    for (; *word; text++, word++)
        if (s_LowerC(*text) != *word) return 0;
    return 1;
}

/* The optional exponent at p: a marker ('e' or 'p', either case), a sign and
 * at least one decimal digit, else nothing of it is read.  Its value stops
 * growing past 10^17, where it outweighs every count of digits a text in
 * memory can hold. */
static const char* s_Exponent(const char* p, char marker, long long* exponent)
{
    *exponent = 0;
    if (s_LowerC(*p) != marker) return p;
    const char* q = p + 1;
    int negative = *q == '-';
    if (*q == '+' || *q == '-') q++;
    if (!(*q >= '0' && *q <= '9')) return p;
    long long e = 0;
    for (; *q >= '0' && *q <= '9'; q++)
        if (e < 100000000000000000LL) e = e * 10 + (*q - '0');
    *exponent = negative ? -e : e;
    return q;
}

/* The hexadecimal part after "0x": digits, an optional point and digits (one
 * digit at least), an optional binary exponent.  Returns its end, NULL when
 * there is no digit.  *lead is the first digit that is not 0 (NULL when all
 * are), *digitsEnd is after the last digit or point, and *e2 is the power of
 * two of the last digit: the exponent's value, less four for each digit
 * after the point. */
static const char* s_HexSyntax(const char* p, const char** lead, const char** digitsEnd,
                               long long* e2)
{
    int digits = 0, point = 0;
    long long after = 0;
    *lead = NULL;
    for (;; p++) {
        if (*p == '.' && !point) {
            point = 1;
            continue;
        }
        int d = s_HexDigit(*p);
        if (d < 0) break;
        digits++;
        after += point;
        if (d != 0 && *lead == NULL) *lead = p;
    }
    if (digits == 0) return NULL;
    *digitsEnd = p;
    long long exponent;
    p = s_Exponent(p, 'p', &exponent);
    *e2 = exponent - 4 * after;
    return p;
}

/* The double nearest to H * 2^e2 * 10^power, where H is the number the
 * hexadecimal digits [lead, digitsEnd) stand for (a point among them is
 * skipped; lead is not 0) and power is 0 or a scale letter's, -15 to 12.
 * 10^power is 5^power * 2^power, so only the power of five takes work, and
 * any number of digits is worked exactly without a buffer:
 * - power <= 0: H / 5^-power by long division, from the first digit, until
 *   61 to 64 bits of the quotient are known (past the digits' end, where
 *   needed).  The value is that quotient plus less than one unit of its last
 *   bit, and more than none exactly when the remainder (below 5^15 < 2^35)
 *   or a digit left over is not 0.  With power 0 this is H itself.
 * - power > 0: H * 5^power by long multiplication, from the last digit, with
 *   the carry (below 5^12 < 2^28) running up; the top 16 digits of the
 *   product are kept, and a digit that falls out below them counts only as
 *   not 0.  The top digit is never 0, so 61 bits at least are kept.
 * Either way the bits kept and whether anything lies below them are exact,
 * and the value is rounded once. */
static double s_HexValue(const char* lead, const char* digitsEnd, long long e2, int power,
                         int negative)
{
    e2 += power;
    uint64_t five = 1;
    for (int k = power < 0 ? -power : power; k > 0; k--) five *= 5;
    uint64_t m = 0;
    int sticky = 0;
    if (power <= 0) {
        uint64_t r = 0;
        for (const char* q = lead; q < digitsEnd; q++) {
            int d = s_HexDigit(*q);
            if (d < 0) continue; /* the point */
            if (m >> 60 != 0) {  /* no room for four more bits */
                sticky |= d != 0;
                e2 += 4;
            } else if (five == 1) {
                m = m << 4 | (uint64_t)d;
            } else {
                r = r << 4 | (uint64_t)d;
                m = m << 4 | r / five;
                r %= five;
            }
        }
        for (; m >> 60 == 0 && r != 0; e2 -= 4) {
            r <<= 4;
            m = m << 4 | r / five;
            r %= five;
        }
        sticky |= r != 0;
    } else {
        uint64_t carry = 0;
        long long n = 0; /* digits of the product so far */
        for (const char* q = digitsEnd; q != lead;) {
            int d = s_HexDigit(*--q);
            if (d < 0) continue;
            uint64_t t = (uint64_t)d * five + carry;
            sticky |= (m & 15) != 0;
            m = m >> 4 | (t & 15) << 60;
            carry = t >> 4;
            n++;
        }
        for (; carry != 0; carry >>= 4, n++) {
            sticky |= (m & 15) != 0;
            m = m >> 4 | (carry & 15) << 60;
        }
        e2 += 4 * (n - 16);
    }
    return s_RoundToDouble(m, e2, sticky, negative);
}

/* "nan(...)": the characters between the parentheses, read as strtoull
 * reads them in base 0 when it reads them all, go into the NaN's mantissa
 * below its quiet bit. */
static uint64_t s_NanPayload(const char* s, const char* end)
{
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (s + 2 >= end || s_DigitValue(s[2], 16) < 0) return 0; /* reads "0" only */
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    uint64_t v = 0;
    for (; s < end; s++) {
        int d = s_DigitValue(*s, base);
        if (d < 0) return 0; /* not read whole: no payload */
        v = v > (UINT64_MAX - (uint64_t)d) / (uint64_t)base ? UINT64_MAX : v * (uint64_t)base + (uint64_t)d;
    }
    return v & 0x0007ffffffffffffULL;
}

/* The most significant digits of a decimal kept exactly; a number closer to
 * a point half way between two doubles than these tell apart has at most 768
 * significant digits, so the digits beyond count only as not zero. */
#define CMN_DECIMAL_DIGITS 800

/* digits[0..kept) * 10^scale, worked out exactly in integers; sticky is set
 * when a digit past them was not 0. */
static double s_ExactDecimal(const char* digits, int kept, int scale, int sticky, int negative)
{
    s_BigNum num, den;
    s_BigSet(&num, 0);
    for (int i = 0; i < kept; i += 9) {
        uint32_t chunk = 0, mul = 1;
        for (int j = i; j < kept && j < i + 9; j++) {
            chunk = chunk * 10 + (uint32_t)(digits[j] - '0');
            mul *= 10;
        }
        s_BigMulAdd(&num, mul, chunk);
    }
    if (scale >= 0) {
        /* An integer: its top 64 bits, the rest as sticky. */
        s_BigMulPow10(&num, scale);
        int bits = s_BigBits(&num), drop = bits > 64 ? bits - 64 : 0;
        uint64_t m = 0;
        for (int b = bits - 1; b >= drop; b--)
            m = m << 1 | ((num.w[b / 32] >> (b % 32)) & 1);
        for (int b = 0; b < drop && !sticky; b++)
            sticky |= (num.w[b / 32] >> (b % 32)) & 1;
        return s_RoundToDouble(m, drop, sticky, negative);
    } else {
        /* num / 10^-scale: a quotient of 63 or 64 bits, by
         * shifting and subtracting, the remainder as sticky. */
        s_BigSet(&den, 1);
        s_BigMulPow10(&den, -scale);
        int shift = 63 + s_BigBits(&den) - s_BigBits(&num);
        if (shift > 0)
            s_BigShiftLeft(&num, shift);
        else
            s_BigShiftLeft(&den, -shift);
        s_BigShiftLeft(&den, 63);
        uint64_t q = 0;
        for (int b = 63; b >= 0; b--) {
            if (s_BigCompare(&num, &den) >= 0) {
                s_BigSubtract(&num, &den);
                q |= 1ULL << b;
            }
            s_BigShiftRight1(&den);
        }
        return s_RoundToDouble(q, -(long long)shift, sticky || num.n != 0, negative);
    }
}

/* Each of the two readers gets a copy of its own, withScale a constant in
 * it. */
#if defined(__GNUC__)
#define CMN_READER_INLINE inline __attribute__((always_inline))
#else
#define CMN_READER_INLINE inline
#endif

/* The number at text as CMN_StrtodC reads it.  With withScale, a scale
 * letter right after a decimal or hexadecimal number adds its power of ten
 * to the number's exponent (*scaled is then set, and end stays before the
 * letter), so the scaled value is rounded once. */
static CMN_READER_INLINE double s_ReadNumber(const char* text, char** end, int withScale,
                                             int* scaled)
{
    CMN_ASSERT(text != NULL);
    const char* p = text;
    while (CMN_IsWhitespace((unsigned char)*p)) p++;
    int negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    const char* numberEnd = text; /* nothing read */
    double value = 0.0;

    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char *lead = NULL, *digitsEnd = NULL;
        long long e2 = 0;
        const char* hexEnd = s_HexSyntax(p + 2, &lead, &digitsEnd, &e2);
        if (hexEnd == NULL) { /* "0x" without digits is the number 0 */
            hexEnd = p + 1;
            value = s_FromBits(negative ? kSignBit : 0);
        } else if (lead == NULL) { /* all its digits 0 */
            value = s_FromBits(negative ? kSignBit : 0);
            if (withScale) (void)s_ScalePower(*hexEnd, scaled);
        } else {
            int power = withScale ? s_ScalePower(*hexEnd, scaled) : 0;
            value = s_HexValue(lead, digitsEnd, e2, power, negative);
        }
        numberEnd = hexEnd;
    } else if ((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9')) {
        char digits[CMN_DECIMAL_DIGITS];
        int kept = 0, sticky = 0;
        long long before = 0, leading = 0; /* significant digits before the point; zeros after it */
        int seen = 0, point = 0;
        for (;; p++) {
            if (*p == '.' && !point) {
                point = 1;
                continue;
            }
            if (!(*p >= '0' && *p <= '9')) break;
            if (!seen && *p == '0') {
                if (point) leading++;
                continue;
            }
            seen = 1;
            if (!point) before++;
            if (kept < CMN_DECIMAL_DIGITS)
                digits[kept++] = *p;
            else
                sticky |= *p != '0';
        }
        long long exponent;
        numberEnd = s_Exponent(p, 'e', &exponent);
        if (withScale && *numberEnd != '\0') exponent += s_ScalePower(*numberEnd, scaled);
        while (kept > 0 && digits[kept - 1] == '0') kept--;
        /* The value is 0.d1d2... times 10^place. */
        long long place = (before > 0 ? before : -leading) + exponent;
        if (kept == 0) {
            value = s_FromBits(negative ? kSignBit : 0);
        } else if (place > 310) {
            value = s_FromBits((negative ? kSignBit : 0) | 0x7ff0000000000000ULL);
        } else if (place < -323) {
            value = s_FromBits(negative ? kSignBit : 0);
        } else {
            int scale = (int)(place - kept); /* value = digits * 10^scale */
/* (Only where each operation on doubles rounds to a double, and never with
 * a digit past those kept: the product of the kept ones may be a tie that
 * only that digit breaks.) */
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
            if (!sticky && kept <= 15 && scale >= -22 && scale <= 22) {
                static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
                uint64_t m = 0;
                for (int i = 0; i < kept; i++) m = m * 10 + (uint64_t)(digits[i] - '0');
                value = scale < 0 ? (double)m / kExact[-scale] : (double)m * kExact[scale];
                if (negative) value = -value;
            } else
#endif
            {
                /* The first 19 digits (or all): w * 10^q.  With digits
                 * past them the value lies between w and w + 1 times
                 * 10^q: where both read as one double, that is it. */
                int n = kept < 19 ? kept : 19;
                uint64_t w = 0, bits = 0, bitsUp = 0;
                for (int i = 0; i < n; i++) w = w * 10 + (uint64_t)(digits[i] - '0');
                long long q = place - n;
                int truncated = kept > n || sticky;
                if (q >= CMN_POW5_MIN && q <= CMN_POW5_MAX && s_EiselLemire(w, (int)q, &bits) &&
                    (!truncated || (s_EiselLemire(w + 1, (int)q, &bitsUp) && bitsUp == bits))) {
                    value = s_FromBits((negative ? kSignBit : 0) | bits);
                } else
                    value = s_ExactDecimal(digits, kept, scale, sticky, negative);
            }
        }
    } else if (s_StartsIC(p, "inf")) {
        numberEnd = p + (s_StartsIC(p + 3, "inity") ? 8 : 3);
        value = s_FromBits((negative ? kSignBit : 0) | 0x7ff0000000000000ULL);
    } else if (s_StartsIC(p, "nan")) {
        p += 3;
        uint64_t payload = 0;
        if (*p == '(') {
            const char* q = p + 1;
            while (s_DigitValue(*q, 36) >= 0 || *q == '_') q++;
            if (*q == ')') {
                payload = s_NanPayload(p + 1, q);
                p = q + 1;
            }
        }
        numberEnd = p;
        value = s_FromBits((negative ? kSignBit : 0) | 0x7ff8000000000000ULL | payload);
    }
    if (end != NULL) *end = (char*)numberEnd;
    return value;
}

double CMN_StrtodC(const char* text, char** end) { return s_ReadNumber(text, end, 0, NULL); }

/* A value that is not finite (strtod's "nan", "inf", "infinity", or a number
 * whose exact value with its scale is past the largest double, such as 1e999
 * or 1e300T) is no number: the reader reports it as it reports any other
 * text that is not one, instead of handing NaN on to the checks and to
 * whoever simulates with the file. */
int s_GetValue(const char* text, double* value)
{
    CMN_ASSERT(text != NULL && value != NULL);
    char* end = NULL;
    int scaled = 0;
    double number = s_ReadNumber(text, &end, 1, &scaled);
    if (end == text || !isfinite(number)) return 0;
    if (*end == '\0') {
        *value = number;
        return 1;
    }
    if (!scaled && !isalpha((unsigned char)*end)) return 0;
    *value = number;
    for (const char* p = end + 1; *p; p++)
        if (isdigit((unsigned char)*p)) return 2;
    return 1;
}

int CMN_Get_Value(const char* text, double* value) { return s_GetValue(text, value); }

int CMN_Get_ValueOrNA(const char* text, double* value, int* isNA)
{
    CMN_ASSERT(text != NULL && value != NULL && isNA != NULL);
    if (CMN_StrSameIC(text, "NA")) {
        *value = 0;
        *isNA = 1;
        return 1;
    }
    *isNA = 0;
    return CMN_Get_Value(text, value);
}

int CMN_GetColValue(const char* text, const char* sectionName, const char* columnName,
                    double* value, int* state)
{
    CMN_ASSERT(value != NULL && state != NULL);
    *state = 0;
    if (text == NULL) return 1;
    if (CMN_StrSameIC(text, "NA")) {
        *value = 0;
        *state = 2;
        return 1;
    }
    switch (CMN_Get_Value(text, value)) {
    case 0:
        ERRLOG_LineErrorNew(1909, columnName, text);
        return 0;
    case 2:
        ERRLOG_LineWarnNew(1910, columnName, sectionName, text);
        *state = 1;
        return 1;
    default:
        *state = 1;
        return 1;
    }
}

int CMN_StrToDbl(const char* text, double* out)
{
    CMN_ASSERT(text != NULL && out != NULL);
    char* end = NULL;
    *out = CMN_StrtodC(text, &end);
    if (end == text) return 0;
    if (!isfinite(*out)) {
        /* As strtod leaves it when it reads nothing. */
        *out = 0.0;
        return 0;
    }
    return *end ? 2 : 1;
}

int CMN_StrToUI(const char* text, unsigned* out)
{
    CMN_ASSERT(text != NULL && out != NULL);
    const char* p = text;
    while (isspace((unsigned char)*p)) p++;
    if (*p == '-') return 0;
    /* Read as 64 bits on every platform, so that a count that does not fit
     * is refused alike where unsigned long has 32 bits and where it has 64,
     * instead of wrapping to a small count that passes. */
    char* end = NULL;
    int savedErrno = errno;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 10);
    int overflow = errno == ERANGE || v > UINT_MAX;
    errno = savedErrno;
    if (end == text || overflow) {
        /* As strtoul leaves it when it reads nothing. */
        *out = 0;
        return 0;
    }
    *out = (unsigned)v;
    return *end ? 2 : 1;
}

static int s_IsSpaceTab(char c) { return c == ' ' || c == '\t'; }

static const char* s_SkipSpaceTab(const char* p)
{
    while (s_IsSpaceTab(*p)) p++;
    return p;
}

int CMN_gettok(const char* text, double* value, char** next)
{
    CMN_ASSERT(text != NULL && value != NULL && next != NULL);
    const char* p = s_SkipSpaceTab(text);
    if (*p == '\0') {
        *next = (char*)p;
        return 6;
    }
    if (*p == '/') {
        *next = (char*)s_SkipSpaceTab(p + 1);
        return 5;
    }
    if (*p == '=') {
        ERRLOG_LineErrorNew(1918);
        *next = (char*)s_SkipSpaceTab(p + 1);
        return 0;
    }
    const char* name = p;
    while (*p && !s_IsSpaceTab(*p) && *p != '=' && *p != '/') p++;
    size_t nameLen = (size_t)(p - name);
    int kind = 0;
    if (nameLen == 3 && strncmp(name, "Len", 3) == 0) kind = 1;
    else if (nameLen == 1 && name[0] == 'R') kind = 2;
    else if (nameLen == 1 && name[0] == 'C') kind = 3;
    else if (nameLen == 1 && name[0] == 'L') kind = 4;
    if (kind == 0) {
        char* copy = CMN_StrMakeN(name, (int)nameLen);
        ERRLOG_LineErrorNew(1919, copy ? copy : "");
        free(copy);
        *next = (char*)p;
        return 0;
    }
    p = s_SkipSpaceTab(p);
    if (*p == '\0') {
        ERRLOG_LineErrorNew(1920);
        *next = (char*)p;
        return 6;
    }
    if (*p != '=') {
        ERRLOG_LineErrorNew(1921);
        const char* slash = strchr(p, '/');
        *next = (char*)(slash ? slash + 1 : p + strlen(p));
        return 0;
    }
    p = s_SkipSpaceTab(p + 1);
    if (*p == '\0') {
        ERRLOG_LineErrorNew(1920);
        *next = (char*)p;
        return 6;
    }
    const char* start = p;
    while (*p && !s_IsSpaceTab(*p) && *p != '/') p++;
    if (p > start) {
        char* copy = CMN_StrMakeN(start, (int)(p - start));
        if (copy == NULL || CMN_Get_Value(copy, value) != 1)
            ERRLOG_LineErrorNew(1922, copy ? copy : "");
        free(copy);
    } else {
        ERRLOG_LineErrorNew(1923);
        *value = 0;
    }
    *next = (char*)s_SkipSpaceTab(p);
    return kind;
}

FILE* CMN_fopen(const char* path, const char* mode)
{
#ifdef _WIN32
    /* Binary mode, so that the line reader's own CR LF rule applies. */
    char binary[8];
    size_t n = strlen(mode);
    if (n > 0 && n < sizeof binary - 1) {
        binary[0] = mode[0];
        binary[1] = 'b';
        memcpy(binary + 2, mode + 1, n);
        return fopen(path, binary);
    }
#endif
    return fopen(path, mode);
}

#ifndef _WIN32
/* A file read no further than the size it had when it was opened: files
 * under /proc and /sys say they are regular and empty, and some of them
 * never end (/proc/self/pagemap) or wait for data (/proc/kmsg) when read;
 * a file that grows while it is read would not end either.  A read that
 * fails keeps its errno here, where nothing overwrites it before the
 * reader asks (CMN_ReadError); the files open at once are linked so that
 * a stream finds its own. */
typedef struct s_SizedFile {
    int fd;
    off_t size;
    off_t pos;
    int error;
    FILE* stream;
    struct s_SizedFile* next;
} s_SizedFile;

static s_SizedFile* s_sizedOpen = NULL;

static ssize_t s_SizedRead(void* cookie, char* buf, size_t size)
{
    s_SizedFile* f = (s_SizedFile*)cookie;
    if (f->pos >= f->size) return 0;
    if ((uint64_t)size > (uint64_t)(f->size - f->pos)) size = (size_t)(f->size - f->pos);
    ssize_t n;
    do n = read(f->fd, buf, size);
    while (n < 0 && errno == EINTR);
    if (n > 0) f->pos += n;
    if (n < 0 && f->error == 0) f->error = errno != 0 ? errno : EIO;
    return n;
}

static int s_SizedSeek(void* cookie, off64_t* offset, int whence)
{
    s_SizedFile* f = (s_SizedFile*)cookie;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
    if (*offset < -base) return -1;
    off64_t to = base + *offset;
    if (lseek(f->fd, (off_t)to, SEEK_SET) == (off_t)-1) return -1;
    f->pos = (off_t)to;
    *offset = to;
    return 0;
}

static int s_SizedClose(void* cookie)
{
    s_SizedFile* f = (s_SizedFile*)cookie;
    for (s_SizedFile** at = &s_sizedOpen; *at != NULL; at = &(*at)->next)
        if (*at == f) {
            *at = f->next;
            break;
        }
    int r = close(f->fd);
    free(f);
    return r;
}
#endif

} /* extern "C" */

CMN_SystemFailure::CMN_SystemFailure(int e, const char* p)
    : std::runtime_error("a file could not be opened, listed or read"), error(e), path(p)
{
}

extern "C" {

int CMN_IsOwnStateError(int err)
{
    switch (err) {
    case ENOENT:        /* not there */
    case ENOTDIR:       /* a part of its path is no folder */
    case EISDIR:        /* a folder */
    case ENXIO:         /* a device, FIFO or socket with nothing behind it */
    case ENODEV:
    case EACCES:        /* no permission */
    case EPERM:
    case ELOOP:         /* links that never end */
    case ENAMETOOLONG:  /* a name too long to follow */
    case EINVAL:        /* a name the file system refuses */
    case EOVERFLOW:     /* a file too large to be opened here */
    case EFBIG:
        return 1;
    default:
        return 0;
    }
}

#ifdef _WIN32
/* The Windows error codes, by number: <windows.h> is not wanted here. */
int CMN_IsOwnStateWinError(unsigned long code)
{
    switch (code) {
    case 2:     /* ERROR_FILE_NOT_FOUND */
    case 3:     /* ERROR_PATH_NOT_FOUND */
    case 5:     /* ERROR_ACCESS_DENIED */
    case 15:    /* ERROR_INVALID_DRIVE */
    case 18:    /* ERROR_NO_MORE_FILES */
    case 32:    /* ERROR_SHARING_VIOLATION: held by another program */
    case 33:    /* ERROR_LOCK_VIOLATION */
    case 53:    /* ERROR_BAD_NETPATH */
    case 67:    /* ERROR_BAD_NET_NAME */
    case 123:   /* ERROR_INVALID_NAME */
    case 161:   /* ERROR_BAD_PATHNAME */
    case 206:   /* ERROR_FILENAME_EXCED_RANGE */
    case 267:   /* ERROR_DIRECTORY */
    case 1920:  /* ERROR_CANT_ACCESS_FILE */
    case 1921:  /* ERROR_CANT_RESOLVE_FILENAME: a link loop */
        return 1;
    default:
        return 0;
    }
}

/* The errno nearest a Windows error code that is no state of the file. */
static int s_WinErrno(unsigned long code)
{
    switch (code) {
    case 4:     /* ERROR_TOO_MANY_OPEN_FILES */
        return EMFILE;
    case 8:     /* ERROR_NOT_ENOUGH_MEMORY */
    case 14:    /* ERROR_OUTOFMEMORY */
    case 1450:  /* ERROR_NO_SYSTEM_RESOURCES */
    case 1816:  /* ERROR_NOT_ENOUGH_QUOTA */
        return ENOMEM;
    default:
        return EIO;
    }
}
#endif

} /* extern "C" */

void CMN_ThrowIfSystemFailure(const char* path)
{
    const int e = errno;
    if (!CMN_IsOwnStateError(e)) throw CMN_SystemFailure(e != 0 ? e : EIO, path);
}

#ifdef _WIN32
void CMN_ThrowIfWinSystemFailure(unsigned long code, const char* path)
{
    if (!CMN_IsOwnStateWinError(code)) throw CMN_SystemFailure(s_WinErrno(code), path);
}

/* After an open of path by the C library failed: the library maps the
 * system's code to errno, and several codes of a failing device to EACCES,
 * so the code itself decides where the library kept one. */
static void s_ThrowIfOpenFailed(const char* path)
{
    const int e = errno;
    const unsigned long code = _doserrno;
    if (code == 0) {
        CMN_ThrowIfSystemFailure(path);
        return;
    }
    if (CMN_IsOwnStateWinError(code)) return;
    throw CMN_SystemFailure(e != 0 && !CMN_IsOwnStateError(e) ? e : s_WinErrno(code), path);
}
#else
static void s_ThrowIfOpenFailed(const char* path) { CMN_ThrowIfSystemFailure(path); }
#endif

extern "C" {

FILE* CMN_fopenRegular(const char* path)
{
    CMN_ASSERT(path != NULL);
    /* The kind is asked of the opened file, not of the name, so that a name
     * replaced after an earlier look is caught as well. */
#ifdef _WIN32
    _doserrno = 0;
    int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        s_ThrowIfOpenFailed(path);
        return NULL;
    }
    struct _stati64 st;
    if (_fstati64(fd, &st) != 0) {
        const int e = errno;
        _close(fd);
        errno = e;
        CMN_ThrowIfSystemFailure(path);
        return NULL;
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return NULL;
    }
    FILE* fp = _fdopen(fd, "rb");
    if (fp == NULL) {
        const int e = errno;
        _close(fd);
        if (e == 0 || e == ENOMEM) throw std::bad_alloc();
        throw CMN_SystemFailure(e, path);
    }
    return fp;
#else
    /* Without O_NONBLOCK the open of a FIFO waits for a writer. */
    int fd;
    do fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        CMN_ThrowIfSystemFailure(path);
        return NULL;
    }
    struct stat st;
    int flags = -1;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        CMN_ThrowIfSystemFailure(path);
        return NULL;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return NULL;
    }
    if ((flags = fcntl(fd, F_GETFL)) == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int e = errno;
        close(fd);
        throw CMN_SystemFailure(e != 0 ? e : EIO, path);
    }
    s_SizedFile* sized = (s_SizedFile*)malloc(sizeof *sized);
    if (sized == NULL) {
        close(fd);
        throw std::bad_alloc();
    }
    sized->fd = fd;
    sized->size = st.st_size;
    sized->pos = 0;
    sized->error = 0;
    cookie_io_functions_t io = {s_SizedRead, NULL, s_SizedSeek, s_SizedClose};
    FILE* fp = fopencookie(sized, "r", io);
    if (fp == NULL) {
        close(fd);
        free(sized);
        throw std::bad_alloc();
    }
    sized->stream = fp;
    sized->next = s_sizedOpen;
    s_sizedOpen = sized;
    return fp;
#endif
}

int CMN_ReadError(FILE* fp)
{
    CMN_ASSERT(fp != NULL);
    if (!ferror(fp)) return 0;
#ifndef _WIN32
    for (const s_SizedFile* f = s_sizedOpen; f != NULL; f = f->next)
        if (f->stream == fp && f->error != 0) return f->error;
#endif
    /* A stream of the C library's own: its read has just failed. */
    return errno != 0 ? errno : EIO;
}

int CMN_RegularFilesOnly(int on)
{
    int was = gbRegularFilesOnly;
    gbRegularFilesOnly = on != 0;
    return was;
}

static FILE* s_OpenForReading(const char* path)
{
    if (gbRegularFilesOnly) return CMN_fopenRegular(path);
#ifdef _WIN32
    _doserrno = 0;
#endif
    FILE* fp;
    do fp = CMN_fopen(path, "r");
    while (fp == NULL && errno == EINTR);
    if (fp == NULL) s_ThrowIfOpenFailed(path);
    return fp;
}

/* The path that CMN_OpenFile opened last. */
static char s_openedPath[1025] = "";

static const char* const s_defaultExt[] = {"", ".ibs", ".pkg", ".ebd", ".ami"};
static const int s_extMessage[] = {0, 1900, 1903, 1902, 1924};

int CMN_OpenFile(const char* path, int fileType, FILE** fp, char* fileName)
{
    CMN_ASSERT(path != NULL && fp != NULL && fileName != NULL);
    CMN_ASSERT(fileType >= FILE_IBS && fileType <= FILE_AMI);
    *fp = NULL;
    size_t pathLen = strlen(path);
    /* A referenced file name comes from a file's contents: a path too long to
     * hold is reported, not taken for a programming error. */
    if (pathLen >= 1024 && (fileType == FILE_PKG || fileType == FILE_AMI)) {
        ERRLOG_ErrorNew(1904);
        return 0;
    }
    const char* sep = CMN_LastDirSeparator(path);
    /* Of "X:name" the drive is the directory part. */
    if (sep == NULL && s_HasDrive(path)) sep = path + 1;
    const char* name = path;
    if (sep != NULL) {
        size_t dirLen = (size_t)(sep - path) + 1;
        if (dirLen > 1024 || pathLen - dirLen > 1024) {
            ERRLOG_ErrorNew(1904);
            return 0;
        }
        memcpy(gsFilePath_ibs, path, dirLen);
        gsFilePath_ibs[dirLen] = '\0';
        name = sep + 1;
    } else if (pathLen > 1024) {
        ERRLOG_ErrorNew(1904);
        return 0;
    }
    CMN_strncpy(fileName, name, 1024);

    const char* ext = s_defaultExt[fileType];
    const char* dot = strrchr(fileName, '.');
    if (dot == NULL) {
        if (strlen(fileName) + strlen(ext) > 1024) {
            ERRLOG_ErrorNew(1901);
            return 0;
        }
        strcat(fileName, ext);
    } else if (!CMN_StrSameICn(dot, ext, 4) || strlen(dot) < 4) {
        ERRLOG_ErrorNew(s_extMessage[fileType]);
        return 0;
    }

    size_t dirLen = strlen(gsFilePath_ibs), nameLen = strlen(fileName);
    if (dirLen + nameLen > 1024) {
        ERRLOG_ErrorNew(1904);
        return 0;
    }
    char joined[1025];
    memcpy(joined, gsFilePath_ibs, dirLen);
    memcpy(joined + dirLen, fileName, nameLen + 1);

    *fp = s_OpenForReading(joined);
    if (*fp == NULL) {
        CMN_ConvertToLower(joined);
        *fp = s_OpenForReading(joined);
        if (*fp != NULL) CMN_ConvertToLower(gsFilePath_ibs);
    }
    if (*fp == NULL) {
        CMN_ConvertToUpper(joined);
        *fp = s_OpenForReading(joined);
        if (*fp != NULL) CMN_ConvertToUpper(gsFilePath_ibs);
    }
    if (*fp == NULL) {
        ERRLOG_ErrorNew(1905, gsFilePath_ibs, fileName);
        return 0;
    }
    memcpy(s_openedPath, joined, strlen(joined) + 1);
    return 1;
}

const char* CMN_OpenedPath(void) { return s_openedPath; }

char* CMN_GetIbsPath(char* dst)
{
    CMN_ASSERT(dst != NULL);
    CMN_strncpy(dst, gsFilePath_ibs, 1024);
    return dst;
}

char* CMN_getBasename(char* path)
{
    CMN_ASSERT(path != NULL);
    const char* sep = CMN_LastDirSeparator(path);
    char* base = sep ? path + (sep - path) + 1 : path;
#ifdef _WIN32
    char* dot = strrchr(base, '.');
    if (dot != NULL) *dot = '\0';
#endif
    return base;
}

/* Each file is read by one reader only: characters are taken without the
 * stream's lock, one call per character being most of the reading time. */
#ifdef _WIN32
#define CMN_GETC(fp) _getc_nolock(fp)
#else
#define CMN_GETC(fp) getc_unlocked(fp)
#endif

/* Whether the line rules take a character as it is: a printable 7-bit
 * character or a tab. */
static inline int s_PlainChar(int c) { return (c >= 32 && c < 127) || c == '\t'; }

/* The rest of the character rules, for a character that is not plain: a line
 * end gives '\n', the end of the text EOF; an illegal character is reported
 * and (unless any character is allowed) becomes a blank. */
static int s_SpecialChar(int c, FILE* fp, int roomLeft)
{
    if (c == EOF || c == '\n') return c;
    if (c == '\r') {
        int d = CMN_GETC(fp);
        if (d == '\n') return '\n';
        if (d != EOF) ungetc(d, fp);
        /* A read that failed after the CR says nothing of what followed it. */
        else if (ferror(fp)) return EOF;
    } else if (c == 26) {
        int d = CMN_GETC(fp);
        if (d == EOF) return EOF;
        ungetc(d, fp);
    }
    if (gbAllowAnyCharacter) return c;
    const char* kind = NULL;
    if (c == 0) kind = "NUL";
    else if (c < 32 && c != '\t') kind = "control";
    else if (c > 127) kind = "non-7-bit ASCII";
    if (kind == NULL) return c;
    ERRLOG_LineErrorNew(1917, kind, c, roomLeft ? "  Converting to space." : "");
    return ' ';
}

char* CMN_GetLine(char* buf, unsigned size, FILE* fp)
{
    if (buf == NULL || fp == NULL || size == 0) return NULL;
    if (size == 1) {
        buf[0] = '\0';
        return buf;
    }
    int c = CMN_GETC(fp);
    if (c == EOF) return NULL;
    unsigned n = 0;
    int endedWithLF = 0;
    for (;; c = CMN_GETC(fp)) {
        if (!s_PlainChar(c)) {
            c = s_SpecialChar(c, fp, n < size - 1);
            if (c == EOF) break;
            if (c == '\n') {
                endedWithLF = 1;
                break;
            }
        }
        if (n < size - 1) buf[n++] = (char)c;
    }
    /* A line cut short by a read that failed is no line of the file. */
    if (!endedWithLF && ferror(fp)) return NULL;
    if (endedWithLF && n < size - 1) buf[n++] = '\n';
    buf[n] = '\0';
    return buf;
}

char* CMN_GetInfiniteLine(unsigned* len, FILE* fp)
{
    if (fp == NULL) return NULL;
    int c = CMN_GETC(fp);
    if (c == EOF) return NULL;
    size_t n = 0, capacity = 64;
    char* line = (char*)malloc(capacity);
    if (line == NULL) {
        ERRLOG_ErrorNew(1906, (unsigned)capacity);
        return NULL;
    }
    int endedWithLF = 0;
    for (;; c = CMN_GETC(fp)) {
        if (!s_PlainChar(c)) {
            c = s_SpecialChar(c, fp, 1);
            if (c == EOF) break;
            if (c == '\n') {
                endedWithLF = 1;
                break;
            }
        }
        if (n + 2 >= capacity) {
            char* bigger = (char*)realloc(line, capacity * 2);
            if (bigger == NULL) {
                ERRLOG_ErrorNew(1907, (unsigned)(capacity * 2));
                free(line);
                return NULL;
            }
            line = bigger;
            capacity *= 2;
        }
        line[n++] = (char)c;
    }
    if (!endedWithLF && ferror(fp)) {
        free(line);
        return NULL;
    }
    if (endedWithLF) line[n++] = '\n';
    line[n] = '\0';
    if (len != NULL) *len = (unsigned)(strlen(line) + 1);
    return line;
}

int CMN_AllowAnyCharacter(int on)
{
    gbAllowAnyCharacter = on != 0;
    return gbAllowAnyCharacter;
}

int CMN_ProbeIbisVer(FILE* fp, unsigned long* lineCount)
{
    CMN_ASSERT(fp != NULL);
    /* The probe reads the lines that the reader reads again; their character
     * messages are given once, by the reader, with the right line numbers. */
    int savedAny = gbAllowAnyCharacter;
    gbAllowAnyCharacter = 1;
    char line[121];
    int version = 0;
    while (CMN_GetLine(line, sizeof line, fp) != NULL) {
        if (lineCount != NULL) (*lineCount)++;
        const char* p = line;
        while (*p && isspace((unsigned char)*p)) p++;
        if (*p != '[') continue;
        if (CMN_StrSameICn(p, "[IBIS Ver]", 10) || CMN_StrSameICn(p, "[IBIS_Ver]", 10)) {
            const char* v = p + 10;
            while (*v && isspace((unsigned char)*v)) v++;
            if (*v >= '1' && *v <= '5') version = *v - '0';
        }
        break;
    }
    gbAllowAnyCharacter = savedAny;
    return version;
}

int CMN_getIbisVer(const char* path, unsigned long* lineCount, int fileType)
{
    CMN_ASSERT(path != NULL);
    FILE* fp = NULL;
    char name[1025];
    if (!CMN_OpenFile(path, fileType, &fp, name)) return 0;
    int version = CMN_ProbeIbisVer(fp, lineCount);
    const int failed = CMN_ReadError(fp);
    fclose(fp);
    /* A folder opened as a file fails its first read: it has no version. */
    if (failed != 0 && !CMN_IsOwnStateError(failed))
        throw CMN_SystemFailure(failed, CMN_OpenedPath());
    return version;
}

} /* extern "C" */
