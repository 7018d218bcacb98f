/* Common services of the parser library: memory, strings, blank-skipping
 * scanners, token splitting, record-field setters and the assertion stop. */
#ifndef IBISPARSER_CMN_H
#define IBISPARSER_CMN_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* File kinds, as taken by the file services, the reader and the checker. */
typedef enum {
    FILE_IBS = 1,
    FILE_PKG = 2,
    FILE_EBD = 3,
    FILE_AMI = 4
} FILE_TYPE;

/* The reader's line-length switch: 0 at load, set by the reader while it
 * reads an .ami file. */
extern int gbAllowAnyLineLength;

/* Words that may not be used as names, ended by an empty string. */
extern const char* const ReservedWords[];

/* Assertion stop: a null pointer, a missing size or an impossible internal
 * state is a programming error. Prints "<module>:<line>:assertion failed."
 * to standard output, flushes it and aborts. Each source file defines
 * CMN_MODULE_PATH ("IbisParser/<module>") before using CMN_ASSERT. */
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
void CMN_AssertFailed(const char* module, int line);

#define CMN_ASSERT(cond)                                  \
    do {                                                  \
        if (!(cond))                                      \
            CMN_AssertFailed(CMN_MODULE_PATH, __LINE__);  \
    } while (0)

/* Memory: blocks are zero-filled at allocation and released with free. */
int CMN_malloc(void** slot, size_t size);
int CMN_realloc(void** slot, size_t size);
void CMN_free(void* p);
void CMN_freeSetNull(void** slot);
char* CMN_StrMake(const char* s);
char* CMN_StrMakeN(const char* s, int n);

/* Strings. */
char* CMN_strncpy(char* dst, const char* src, size_t n);
char* CMN_ultoa(unsigned long v);
int CMN_StrSameIC(const char* a, const char* b);
int CMN_StrSameICn(const char* a, const char* b, size_t n);
int CMN_MatchKeyword(const char* tableName, char* text);
void CMN_ConvertToUpper(char* s);
void CMN_ConvertToLower(char* s);
int CMN_AnyUpper(const char* s);
int CMN_ReservedWord(const char* word);   /* 0 when reserved */
void CMN_ReservedWordErr(const char* word);

/* Scanning: a cursor is advanced in place; blanks are the C locale's (space,
 * tab, line feed, vertical tab, form feed, carriage return) in any locale. */
int CMN_IsWhitespace(int c);
void CMN_EatWhitespace(char** cursor);
void CMN_EatNonWhitespace(char** cursor);
int CMN_EatKeyword(char** cursor);
void CMN_TerminateEnd(char* s);

/* Token splitting. */
typedef struct {
    int iMaxArgs;   /* slots asked for */
    int iCount;     /* tokens stored */
    int iTotal;     /* tokens found; may exceed iMaxArgs */
    char** psArgs;  /* iMaxArgs slots, each a new string or null */
} ARG_LIST;

/* The first token of text as CMN_ArgParsePlus splits it (its start and, in
 * len, its length), or NULL when there is none. */
const char* CMN_NextToken(const char* text, char extra, size_t* len);
int CMN_ArgParsePlus(const char* text, int max, char extra, ARG_LIST* list);
/* Splits text as CMN_ArgParsePlus does, copying its first max tokens into
 * store (room for strlen(text) + max bytes) with tokens[i] at each; returns
 * the number of tokens in text. */
int CMN_SplitInto(const char* text, char extra, int max, char* store, const char** tokens);
int CMN_ArgParse(const char* text, int max, ARG_LIST* list);
void CMN_ArgFree(ARG_LIST* list);

/* Setting record fields from keyword text. */
char* CMN_SetStr(char* dst, const char* src, unsigned maxLen, const char* kwName);
int CMN_SetKeywordStr(char* dst, const char* src, unsigned maxLen, const char* kwName);
int CMN_SetFilenameStr(char* dst, const char* src, unsigned maxLen, const char* kwName);
void CMN_TestRequiredKeyword(const char* kwName, int found);

/* ---- Values, columns, files and lines ---------------------------------- */

/* Directory of the file last opened by CMN_OpenFile, with its separator. */
extern char gsFilePath_ibs[1025];
/* The separator that joins a directory and a name.  On Windows both '\\' and
 * '/' separate directories in a path given to the reader. */
#ifdef _WIN32
#define CMN_DIR_SEPARATOR '\\'
#else
#define CMN_DIR_SEPARATOR '/'
#endif
int CMN_IsDirSeparator(char c);
/* 1 when path does not lie relative to a folder: it begins with a separator,
 * or on Windows with a drive letter and ':'. */
int CMN_IsAbsolutePath(const char* path);
/* dir, a separator unless dir is empty or ends in one, and name, into out of
 * size bytes; an absolute name alone.  0 (and an empty out) when that does
 * not fit. */
int CMN_JoinDir(const char* dir, const char* name, char* out, size_t size);
/* The last directory separator in path, or NULL. */
const char* CMN_LastDirSeparator(const char* path);
/* Lets CMN_GetLine keep every character as it is. */
extern int gbAllowAnyCharacter;

/* Numbers with an optional scale letter and unit, the scaled value the
 * double nearest the exact one: 0 none, 1 a number, 2 a number with a digit
 * after its scale ("numeric in scale"). */
int s_GetValue(const char* text, double* value);
int CMN_Get_Value(const char* text, double* value);
int CMN_Get_ValueOrNA(const char* text, double* value, int* isNA);
/* Table columns: state 0 absent, 1 a number, 2 "NA". */
int CMN_GetColValue(const char* text, const char* sectionName, const char* columnName,
                    double* value, int* state);
/* strtod's value and end for text as the C locale reads it, correctly
 * rounded at any length (signed zeros, subnormals, HUGE_VAL past the largest
 * double, hexadecimal, "inf", "infinity", "nan" and "nan(chars)"), whatever
 * locale the process or the thread has set; errno is left as it was.  end
 * may be NULL. */
double CMN_StrtodC(const char* text, char** end);
/* a * b as two 64-bit halves, from 32-bit pieces: the reader's wide product
 * where the compiler has no 128-bit integer. */
void CMN_Mul64Wide(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low);
int CMN_StrToDbl(const char* text, double* out);
int CMN_StrToUI(const char* text, unsigned* out);

/* Next token of an R/L/C section line: 1 Len, 2 R, 3 C, 4 L, 5 '/', 6 end,
 * 0 error. */
int CMN_gettok(const char* text, double* value, char** next);

/* Files. */
int CMN_OpenFile(const char* path, int fileType, FILE** fp, char* fileName);
/* The path that the last successful CMN_OpenFile opened: its directory and
 * name joined, in the case that opened. */
const char* CMN_OpenedPath(void);
FILE* CMN_fopen(const char* path, const char* mode);
/* Opens path for reading only when it is a regular file, links followed;
 * anything else (a FIFO, a device, a socket, a folder) gives NULL, as a
 * missing file does.  The open never waits (a FIFO without a writer).  An
 * open that fails for any other reason than the file's own state throws
 * CMN_SystemFailure; memory refused for the stream throws std::bad_alloc. */
FILE* CMN_fopenRegular(const char* path);
/* While on, CMN_OpenFile opens only regular files: the file it opens is one
 * that a checked file names.  Returns the previous setting. */
int CMN_RegularFilesOnly(int on);
char* CMN_GetIbsPath(char* dst);
char* CMN_getBasename(char* path);

/* 1 when an open, a look at a file's kind or a listing that failed with the
 * errno err failed for the file's own state: it is not there, is no file of
 * the kind asked for, may not be read, or its name cannot be followed.  0
 * for a failure of the machine (memory, descriptors, a device), which says
 * nothing of the file. */
int CMN_IsOwnStateError(int err);
#ifdef _WIN32
/* The same of a Windows error code (GetLastError). */
int CMN_IsOwnStateWinError(unsigned long code);
#endif
/* The errno of the read of fp that failed, or 0 when no read of it failed.
 * A read that fails ends the line readers' text there: CMN_GetLine and
 * CMN_GetInfiniteLine give null rather than the line cut at the failure. */
int CMN_ReadError(FILE* fp);

/* Lines. */
char* CMN_GetLine(char* buf, unsigned size, FILE* fp);
char* CMN_GetInfiniteLine(unsigned* len, FILE* fp);
int CMN_AllowAnyCharacter(int on);

/* Version digit 1-5 of the first bracket line, or 0. */
int CMN_getIbisVer(const char* path, unsigned long* lineCount, int fileType);
/* The same of a file already open, read from where it stands; the file is
 * left where the probe stopped. */
int CMN_ProbeIbisVer(FILE* fp, unsigned long* lineCount);

#ifdef __cplusplus
}

#include <stdexcept>
#include <string>

/* Thrown where a file that a run reads cannot be opened, listed or read
 * for a reason other than its own state: memory or descriptors ran out
 * (ENOMEM, EMFILE, ENFILE), a device failed (EIO), and the like.  The file
 * may well be there and whole, so the run can neither go on as if it were
 * missing nor judge the part of it that was read. */
struct CMN_SystemFailure : std::runtime_error {
    CMN_SystemFailure(int error, const char* path);
    int error;   /* the errno value */
    std::string path;
};

/* After an open, a look at a file's kind or a listing of path failed:
 * returns when errno names the file's own state (CMN_IsOwnStateError), else
 * throws CMN_SystemFailure with it. */
void CMN_ThrowIfSystemFailure(const char* path);
#ifdef _WIN32
/* The same of a Windows error code, thrown with its nearest errno. */
void CMN_ThrowIfWinSystemFailure(unsigned long code, const char* path);
#endif
#endif

#endif /* IBISPARSER_CMN_H */
