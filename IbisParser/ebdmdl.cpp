// Board descriptions: the keyword dispatch from [Begin Board Description] to
// [End Board Description], pin lines, path lines and map lines, the checks
// at the end of each board, and the board check that reads each file a
// board's map refers to.
#include "ebdmdl.h"

#include <ctype.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "rowlist.h"
#include "cmn.h"
#include "cmpnt.h"
#include "errlog.h"
#include "hdr.h"
#include "ibis.h"
#include "nameidx.h"
#include "parse.h"
#include "pin.h"

// Builds BoardDescriptionRecord objects from the keyword and data lines of board descriptions,
// then checks them per board and across files. EBDMDL_Init allocates a record and adds it to the
// IBIS container. EBDMDL_ReceiveLine sends keyword lines to s_KeywordLine and sends data lines to
// the pin, path or map reader chosen by the last keyword. EBDMDL_Fini runs s_EndChecks once a
// keyword outside the board arrives. The file-static current board, path, element, fork stack and
// name counts all belong to the board being read, and s_StartBoardState resets them. Later,
// EBDMDL_TestList reports duplicate board names and gathers the map reference of every node.
// References into the own file are checked at once; other files are parsed in nested passes.
#define CMN_MODULE_PATH "IbisParser/ebdmdl"

static BoardDescriptionRecord* gpEbdMdl;
static BoardPath* gpCurrEbdPath;
static SectionElement* gpCurrEbdElem;
// Fork elements not yet closed by an Endfork, innermost on top.
static ForkStack top;
// The keyword codes of this module (hdr.h exports a variable of the plain name).
static int geEbdKeyword = KW_NOT_KEY, geEbdPrevKeyword = KW_NOT_KEY;
// Once-per-board keyword flags; only EBDMDL_Init clears them, s_StartBoardState does not.
static int gbNumber_PinsFound, gbPin_ListFound, gbRef_DsmFound, gbEnd_Ebd_ModelFound,
    gbManufacturerFound;
// When 0, EBDMDL_TestList stops after the duplicate-name check.
static int gbAllowRefTesting = 1;
// Names of the current board's pins, paths and reference designators, each
// with how often it occurred, so that repeats are found without walking.
static NameCount s_pinNames, s_pathNames, s_refNames;

// Stores and returns the setting as 0 or 1; for example, 5 becomes 1.
int EBDMDL_AllowRefTesting(int on) { return gbAllowRefTesting = on != 0; }

static void s_StartBoardState(void)
{
    gpCurrEbdPath = nullptr;
    gpCurrEbdElem = nullptr;
    PKGMDL_ForkClear(&top);
    s_pinNames.Clear();
    s_pathNames.Clear();
    s_refNames.Clear();
}

void EBDMDL_Reset(void)
{
    gpEbdMdl = nullptr;
    s_StartBoardState();
    geEbdKeyword = geEbdPrevKeyword = KW_NOT_KEY;
}

void EBDMDL_Init(void)
{
    IBIS* ibis = nullptr;
    if (!IBIS_GetIBIS(&ibis)) {
        ERRLOG_LineBugNew(4300, CMN_MODULE_PATH, __LINE__);
        return;
    }
    // Nulled before the allocation, so a failed allocation leaves no current board, and the lines
    // that follow get 4301 or 4302.
    gpEbdMdl = nullptr;
    s_StartBoardState();
    gbNumber_PinsFound = gbPin_ListFound = gbRef_DsmFound = gbEnd_Ebd_ModelFound = 0;
    gbManufacturerFound = 0;
    BoardDescriptionRecord* rec = nullptr;
    if (!CMN_malloc((void**)&rec, sizeof(BoardDescriptionRecord))) {
        ERRLOG_LineErrorNew(4307);
        return;
    }
    IBIS_AddEbdMdl(ibis, rec);
    gpEbdMdl = rec;
}

void EBDMDL_AddLink(BoardDescriptionRecord* rec, BoardDescriptionRecord* next)
{
    CMN_ASSERT(rec != nullptr);
    rec->next = next;
}

int EBDMDL_GetLastLink(BoardDescriptionRecord** p)
{
    CMN_ASSERT(p != nullptr);
    // An empty list returns 0 and leaves *p null; otherwise *p is moved to the last record.
    if (*p == nullptr) return 0;
    while ((*p)->next != nullptr) *p = (*p)->next;
    return 1;
}

static const char* s_BoardName(const BoardDescriptionRecord* b) { return b->name; }

int EBDMDL_FindEbdModel(BoardDescriptionRecord* list, const char* name, BoardDescriptionRecord** found)
{
    CMN_ASSERT(name != nullptr);
    // The first board of the name along the list (the newest), through the
    // index of the container that holds the list.
    BoardDescriptionRecord* b = IBIS_FindInList(list, &IBIS::boardDescriptions, &IBIS_Names::boards,
                                                s_BoardName, name);
    if (b == nullptr) return 0;
    if (found != nullptr) *found = b;
    return 1;
}

// How often name occurred before in names; records this occurrence.
static int s_Earlier(NameCount& names, const char* name) { return names.Add(name, nullptr); }

static int s_Known(const NameCount& names, const char* name) { return names.Has(name); }

// ---------------------------------------------------------------------------
// Keyword lines.

static void s_NewPath(const char* text)
{
    // Forks still open when a new path starts give 4303, and the stack is emptied so the new path
    // cannot close them.
    if (top.count != 0) {
        ERRLOG_LineErrorNew(4303);
        PKGMDL_ForkClear(&top);
    }
    gpCurrEbdPath = nullptr;
    gpCurrEbdElem = nullptr;
    BoardPath* path = nullptr;
    if (!CMN_malloc((void**)&path, sizeof(BoardPath))) {
        ERRLOG_LineErrorNew(4353);
        return;
    }
    CMN_SetStr(path->name, text, 40, "Path Description");
    CMN_ReservedWordErr(path->name);
    BoardDescriptionRecord* b = gpEbdMdl;
    // Paths are appended at the tail through lastPath, so they keep file order; map entries, by
    // contrast, are pushed at the head.
    if (b->lastPath == nullptr)
        b->paths = path;
    else
        b->lastPath->next = path;
    b->lastPath = path;
    // Once per repeated name, however many paths carried it before.
    if (s_Earlier(s_pathNames, path->name) > 0) ERRLOG_LineErrorNew(4354, path->name);
    gpCurrEbdPath = path;
}

static void s_PinListKeyword(char* text)
{
    // A second [Pin List] is reported and its header ignored; the flag is set before the column
    // checks, so even an empty header counts as found.
    if (gbPin_ListFound) {
        ERRLOG_LineErrorNew(4336);
        return;
    }
    gbPin_ListFound = 1;
    char* p = text;
    char* first = PKGMDL_NextToken(&p);
    if (first == nullptr) {
        ERRLOG_LineErrorNew(4337);
        return;
    }
    // The header's first column must be signal_name, ignoring case; any further column gives 4339.
    if (!CMN_StrSameIC(first, "signal_name")) ERRLOG_LineErrorNew(4338);
    if (PKGMDL_NextToken(&p) != nullptr) ERRLOG_LineErrorNew(4339);
}

static void s_KeywordLine(int code, char* text)
{
    // No board is current when EBDMDL_Init failed or the board was already closed.
    if (gpEbdMdl == nullptr) {
        ERRLOG_LineErrorNew(4301);
        return;
    }
    CMN_EatKeyword(&text);
    // The keyword is recorded before the switch, so even a keyword that reports a bug becomes
    // current for the data lines that follow.
    geEbdPrevKeyword = geEbdKeyword;
    geEbdKeyword = code;
    BoardDescriptionRecord* b = gpEbdMdl;
    switch (code) {
    case KW_BEGIN_BOARD_DESCRIPTION:
        CMN_SetKeywordStr(b->name, text, 40, "Define Ebd Model");
        CMN_ReservedWordErr(b->name);
        break;
    case KW_EBD_MANUFACTURER:
        CMN_SetKeywordStr(b->Manufacturer, text, 40, "Manufacturer");
        gbManufacturerFound = 1;
        break;
    case KW_EBD_NUMBER_OF_PINS:
        if (gbNumber_PinsFound) ERRLOG_LineErrorNew(4309);
        gbNumber_PinsFound = 1;
        // A repeated count keyword gives 4309 and is still read while the count is 0. For example,
        // after a first value of 12, a second one gives both 4309 and 4311 and is ignored.
        if (text[0] == '\0')
            ERRLOG_LineErrorNew(4310);
        else if (b->Number_of_Pins != 0)
            ERRLOG_LineErrorNew(4311);   // the first count stays
        else
            PKGMDL_ReadCount(text, &b->Number_of_Pins, 4312, 4313, 4314);
        break;
    case KW_PIN_LIST: s_PinListKeyword(text); break;
    case KW_PATH_DESCRIPTION: s_NewPath(text); break;
    case KW_REFERENCE_DESIGNATOR_MAP:
        // Both flag keywords share message codes 4334 and 4335.
        PKGMDL_FlagKeyword(&gbRef_DsmFound, "Reference_Designator_Map", text, 4334, 4335);
        break;
    case KW_END_BOARD_DESCRIPTION:
        PKGMDL_FlagKeyword(&gbEnd_Ebd_ModelFound, "End_Board_Description", text, 4334, 4335);
        break;
    default: ERRLOG_LineBugNew(4304, CMN_MODULE_PATH, __LINE__); break;
    }
}

// ---------------------------------------------------------------------------
// Pin lines.

static int s_ReservePin(BoardDescriptionRecord* b)
{
    // Asks for room for one more pin pointer, with the sum computed in 64 bits and the declared
    // count passed as the bound.
    if (!PKGMDL_GrowSlots((void**)&b->pins, &b->uiPinCapacity, (uint64_t)b->uiPinCount + 1,
                          b->Number_of_Pins, sizeof(BoardPin*))) {
        ERRLOG_LineErrorNew(4319);
        return 0;
    }
    return 1;
}

static void s_PinLine(char* text)
{
    BoardDescriptionRecord* b = gpEbdMdl;
    char* p = text;
    char* name = PKGMDL_NextToken(&p);
    if (name == nullptr) {
        ERRLOG_LineErrorNew(4316);
        return;
    }
    // A name longer than 8 characters is reported but kept, cut to 8.
    if (strlen(name) > 8) ERRLOG_LineErrorNew(4317);
    // Pin lines need a count first. Lines beyond the count are dropped: with a count of 2, the
    // third line gives 4320 and is not stored.
    if (b->Number_of_Pins == 0) {
        ERRLOG_LineErrorNew(4318);
        return;
    }
    if (b->uiPinCount >= b->Number_of_Pins) {
        ERRLOG_LineErrorNew(4320);
        return;
    }
    if (!s_ReservePin(b)) return;
    BoardPin* pin = (BoardPin*)calloc(1, sizeof(BoardPin));
    if (pin == nullptr) {
        ERRLOG_LineErrorNew(4321);
        return;
    }
    CMN_strncpy(pin->name, name, 8);
    // The pin is stored before its signal is read, so a line with no signal leaves a pin with an
    // empty signal_name (zeroed by calloc).
    b->pins[b->uiPinCount++] = pin;
    // Duplicate pin names are reported but stored.
    if (s_Earlier(s_pinNames, pin->name) > 0) ERRLOG_LineErrorNew(4322, pin->name);
    char* signal = PKGMDL_NextToken(&p);
    if (signal == nullptr) {
        ERRLOG_LineErrorNew(4323);
        return;
    }
    if (strlen(signal) > 20) ERRLOG_LineErrorNew(4324);
    CMN_strncpy(pin->signal_name, signal, 20);
    if (PKGMDL_NextToken(&p) != nullptr) ERRLOG_LineErrorNew(4325);
}

// ---------------------------------------------------------------------------
// Map lines.

static int s_DosChar(char c)
{
    if (isalnum((unsigned char)c) || c == '.') return 1;
    // The '\0' test is needed because strchr would otherwise match the string's terminator.
    return c != '\0' && strchr("_^$~!#%&-{})(@'`", c) != nullptr;
}

static void s_FileName(ReferenceDesignator* r, const char* file)
{
    // File names may be 24 characters before file version 4 and 44 from then on.
    unsigned limit = geFileVersion < 4 ? 24 : 44;
    if (strlen(file) > limit) ERRLOG_LineErrorNew(4375, file);
    // Starts as valid, and each rule that fails clears it. Every rule is still checked, so every
    // error in the name is reported.
    r->fileValid = 1;
    const char* dot = strrchr(file, '.');
    if (dot == nullptr) {
        ERRLOG_LineErrorNew(4376, file);
        r->fileValid = 0;
    } else if (strcmp(dot, ".ibs") != 0 && strcmp(dot, ".ebd") != 0) {
        ERRLOG_LineErrorNew(4377, dot);
        r->fileValid = 0;
    }
    int periods = 0;
    for (const char* c = file; *c; c++) {
        if (isupper((unsigned char)*c)) {
            ERRLOG_LineErrorNew(4378, file, *c);
            r->fileValid = 0;
        } else if (!s_DosChar(*c)) {
            ERRLOG_LineErrorNew(4379, file, *c);
            r->fileValid = 0;
        }
        // Each period after the first gives 4380: "a.b.ibs" gets one, "a.b.c.ibs" gets two.
        if (*c == '.' && ++periods > 1) {
            ERRLOG_LineErrorNew(4380, file);
            r->fileValid = 0;
        }
    }
    // An invalid name is stored as well; fileValid tells the board check to skip it.
    CMN_strncpy(r->file, file, limit);
}

static void s_MapLine(char* text)
{
    // The entry is linked before its fields are read, so a line with errors still leaves an entry,
    // with componentValid 0.
    ReferenceDesignator* r = (ReferenceDesignator*)calloc(1, sizeof(ReferenceDesignator));
    if (r == nullptr) {
        ERRLOG_LineErrorNew(4370);
        return;
    }
    r->next = gpEbdMdl->refDesMap;
    gpEbdMdl->refDesMap = r;
    char* p = text;
    char* name = PKGMDL_NextToken(&p);
    if (name == nullptr) {
        ERRLOG_LineErrorNew(4371);
        return;
    }
    if (strlen(name) > 10) ERRLOG_LineErrorNew(4372, name);
    CMN_strncpy(r->name, name, 10);
    if (s_Earlier(s_refNames, r->name) > 0) ERRLOG_LineErrorNew(4373, r->name);
    char* file = PKGMDL_NextToken(&p);
    if (file == nullptr)
        ERRLOG_LineErrorNew(4374);
    else
        s_FileName(r, file);
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0') {
        ERRLOG_LineErrorNew(4381);
        return;
    }
    if (strlen(p) > 40) ERRLOG_LineErrorNew(4382, p);
    CMN_strncpy(r->component, p, 40);
    r->componentValid = 1;
}

// ---------------------------------------------------------------------------
// Path lines.

static SectionElement* s_Append(unsigned kind, void* payload)
{
    // Expects a current path. It returns null only when the element cannot be allocated, and it
    // links the element through the current element and the fork stack.
    SectionElement* e = (SectionElement*)calloc(1, sizeof(SectionElement));
    if (e == nullptr) return nullptr;
    e->kind = kind;
    e->payload = payload;
    PKGMDL_LinkElement(&gpCurrEbdPath->elements, &gpCurrEbdElem, &top, e);
    return e;
}

// The word at *p (up to a blank, tab, '=' or the end), copied into word;
// the cursor moves past it.  0 when there is none.
static size_t s_Word(const char** p, std::string& word, int skipBlanks)
{
    // Words end at '=' as well, so "Len=1" splits into "Len" and the rest.
    const char* q = *p;
    if (skipBlanks)
        while (*q == ' ' || *q == '\t') q++;
    const char* start = q;
    while (*q && *q != ' ' && *q != '\t' && *q != '=') q++;
    word.assign(start, (size_t)(q - start));
    *p = q;
    return word.size();
}

static void s_PinElement(const std::string& word)
{
    if (word.size() > 8) ERRLOG_LineErrorNew(4361);
    PKGMDL_NameWarnings(word.c_str(), 4363, 4362, 4364);
    // Room for 8 characters and the terminator.
    char name[9];
    CMN_strncpy(name, word.c_str(), 8);
    char* payload = (char*)calloc(1, sizeof name);
    if (payload == nullptr) {
        ERRLOG_LineErrorNew(4366);
        return;
    }
    memcpy(payload, name, sizeof name);
    if (s_Append(EBD_ELEM_PIN, payload) == nullptr) {
        free(payload);
        ERRLOG_LineErrorNew(4365);
    }
}

static void s_NodeElement(const std::string& word)
{
    BoardNode* node = (BoardNode*)calloc(1, sizeof(BoardNode));
    if (node == nullptr) {
        ERRLOG_LineErrorNew(4383);
        return;
    }
    // For example, "U1.5" gives refdes "U1" and pin "5". A word without a period becomes the whole
    // refdes with an empty pin, and gives 4368.
    size_t dot = word.find('.');
    std::string refdes = word.substr(0, dot);
    std::string pin = dot == std::string::npos ? std::string() : word.substr(dot + 1);
    if (dot == std::string::npos) ERRLOG_LineErrorNew(4368);
    if (refdes.size() > 10) ERRLOG_LineErrorNew(4369);
    if (pin.size() > 8) ERRLOG_LineErrorNew(4384);
    CMN_strncpy(node->refdes, refdes.c_str(), 10);
    CMN_strncpy(node->pin, pin.c_str(), 8);
    PKGMDL_NameWarnings(refdes.c_str(), 4385, 4386, 4387);
    if (s_Append(EBD_ELEM_NODE, node) == nullptr) {
        free(node);
        ERRLOG_LineErrorNew(4365);
    }
}

static void s_PathLine(const char* text)
{
    std::string word, arg;
    const char* p = text;
    while (*p) {
        if (*p == ' ' || *p == '\t') {
            p++;
            continue;
        }
        // A stray '=' or '/' between words is reported and skipped, one character at a time.
        if (*p == '=' || *p == '/') {
            ERRLOG_LineErrorNew(*p == '=' ? 4340 : 4341);
            p++;
            continue;
        }
        const char* start = p;
        s_Word(&p, word, 0);
        if (word == "Pin") {
            if (s_Word(&p, arg, 1) == 0) {
                ERRLOG_LineErrorNew(4349);
                return;
            }
            s_PinElement(arg);
        } else if (word == "Len") {
            // Len, NC, Fork, Endfork and Node each need an earlier element on the path.
            if (gpCurrEbdElem == nullptr) {
                ERRLOG_LineErrorNew(4342);
                return;
            }
            RlcSection* s = nullptr;
            char* next = nullptr;
            // The section parser gets the text from the Len word itself and reports where it
            // stopped. A failed parse drops the rest of the line.
            if (!SECT_ParseSection(start, &next, &s)) return;
            p = next;
            // A successful parse with no section appends nothing.
            if (s != nullptr && s_Append(EBD_ELEM_SECTION, s) == nullptr) {
                SECT_Free(s);
                ERRLOG_LineErrorNew(4360);
            }
        } else if (word == "NC") {
            if (gpCurrEbdElem == nullptr)
                ERRLOG_LineErrorNew(4344);
            else if (s_Append(EBD_ELEM_NC, nullptr) == nullptr)
                ERRLOG_LineErrorNew(4360);
        } else if (word == "Fork") {
            SectionElement* f = nullptr;
            if (gpCurrEbdElem == nullptr)
                ERRLOG_LineErrorNew(4345);
            else if ((f = s_Append(EBD_ELEM_FORK, nullptr)) == nullptr)
                ERRLOG_LineErrorNew(4360);
            else
                PKGMDL_ForkPush(&top, f);
        } else if (word == "Endfork") {
            if (gpCurrEbdElem == nullptr) {
                ERRLOG_LineErrorNew(4346);
                // Endfork errors skip only the word, and reading goes on with the rest of the
                // line.
                continue;
            }
            SectionElement* f = PKGMDL_ForkPop(&top);
            if (f == nullptr) {
                ERRLOG_LineErrorNew(4348);
                continue;
            }
            // The popped fork becomes the current element again, so the element that follows is
            // linked from the fork.
            gpCurrEbdElem = f;
            if (f->payload == nullptr) ERRLOG_LineErrorNew(4347);
        } else if (word == "Node") {
            if (s_Word(&p, arg, 1) == 0) {
                ERRLOG_LineErrorNew(4350);
                return;
            }
            if (gpCurrEbdElem == nullptr)
                ERRLOG_LineErrorNew(4351);
            else
                s_NodeElement(arg);
        } else {
            // An unknown word is reported, and reading goes on after it.
            ERRLOG_LineErrorNew(4352, word.c_str());
        }
    }
}

void EBDMDL_ReceiveLine(int lineType, int keywordCode, char* text)
{
    CMN_ASSERT(text != nullptr);
    if (lineType == PARSE_LINE_KEYWORD) {
        s_KeywordLine(keywordCode, text);
        return;
    }
    if (lineType != PARSE_LINE_DATA) {
        ERRLOG_LineBugNew(4305, CMN_MODULE_PATH, __LINE__);
        return;
    }
    if (gpEbdMdl == nullptr) {
        ERRLOG_LineErrorNew(4302);
        return;
    }
    switch (geEbdKeyword) {
    case KW_PATH_DESCRIPTION:
        // Lines that follow a path header whose allocation failed are dropped without a message.
        if (gpCurrEbdPath != nullptr) s_PathLine(text);
        break;
    case KW_REFERENCE_DESIGNATOR_MAP: s_MapLine(text); break;
    case KW_PIN_LIST: s_PinLine(text); break;
    default: ERRLOG_LineErrorNew(4302); break;
    }
}

// ---------------------------------------------------------------------------
// End of a board.

static int s_CountPinRef(SectionElement* e, void* ctx)
{
    // Always returns 1.
    if (e->kind == EBD_ELEM_PIN) s_Earlier(*(NameCount*)ctx, (const char*)e->payload);
    return 1;
}

static int s_PowerOrGnd(const char* signal)
{
    // Compares prefixes only, so "POWER5V" and "GNDA" both count.
    return strncmp(signal, "POWER", 5) == 0 || strncmp(signal, "GND", 3) == 0;
}

// Counts every Pin element over all paths, then judges each stored pin. A power or ground pin
// named in any path gives warning 4329, and any other pin named more than once gives 4330 with its
// count. These two checks apply only when the board has paths. A pin named in no path gives 4328
// when CMN_ReservedWord is nonzero for its signal and the signal is neither power nor ground.
static void s_PinReferences(BoardDescriptionRecord* b)
{
    NameCount refs;
    for (BoardPath* path = b->paths; path != nullptr; path = path->next)
        PKGMDL_WalkChain(path->elements, s_CountPinRef, &refs);
    for (unsigned i = 0; i < b->uiPinCount; i++) {
        const BoardPin* pin = b->pins[i];
        int n = refs.Count(pin->name);
        if (b->paths != nullptr && n >= 1 && s_PowerOrGnd(pin->signal_name))
            ERRLOG_WarnNew(4329, pin->name);
        else if (b->paths != nullptr && n > 1)
            ERRLOG_ErrorNew(4330, pin->name, n);
        else if (n == 0 && CMN_ReservedWord(pin->signal_name) != 0 && !s_PowerOrGnd(pin->signal_name))
            ERRLOG_ErrorNew(4328, pin->name);
    }
    // Fewer pin lines than declared: for example, a count of 4 with 3 lines gives 4331.
    if (b->uiPinCount < b->Number_of_Pins) ERRLOG_ErrorNew(4331, b->Number_of_Pins, b->uiPinCount);
}

static int s_CheckPathElement(SectionElement* e, void* ctx)
{
    const char* path = (const char*)ctx;
    if (e->kind == EBD_ELEM_NODE) {
        const BoardNode* node = (const BoardNode*)e->payload;
        if (!s_Known(s_refNames, node->refdes)) ERRLOG_ErrorNew(4359, node->refdes, path);
    } else if (e->kind == EBD_ELEM_PIN) {
        if (!s_Known(s_pinNames, (const char*)e->payload))
            ERRLOG_ErrorNew(4358, (const char*)e->payload, path);
    } else if (e->kind == EBD_ELEM_NC && e->next != nullptr) {
        ERRLOG_ErrorNew(4357, path);
    }
    return 1;
}

static void s_EndChecks(BoardDescriptionRecord* b)
{
    if (b->name[0] == '\0') ERRLOG_ErrorNew(4308);
    if (b->Manufacturer[0] == '\0') ERRLOG_ErrorNew(4333, "Manufacturer", b->name);
    if (b->Number_of_Pins == 0) ERRLOG_ErrorNew(4315, b->name);
    // The pin reference checks run only when the list was found, the count is nonzero and at least
    // one pin was stored.
    if (!gbPin_ListFound)
        ERRLOG_ErrorNew(4326);
    else if (b->Number_of_Pins != 0 && b->uiPinCount == 0)
        ERRLOG_ErrorNew(4327);
    else if (b->Number_of_Pins != 0)
        s_PinReferences(b);
    // Forks still open at the end of the board.
    if (top.count != 0) {
        ERRLOG_LineErrorNew(4303);
        PKGMDL_ForkClear(&top);
    }
    for (BoardPath* path = b->paths; path != nullptr; path = path->next) {
        if (path->elements == nullptr)
            ERRLOG_ErrorNew(4356, path->name);
        else
            PKGMDL_WalkChain(path->elements, s_CheckPathElement, path->name);
    }
    if (b->paths == nullptr) ERRLOG_ErrorNew(4355, b->name);
    if (!gbEnd_Ebd_ModelFound) ERRLOG_ErrorNew(4332);
}

void EBDMDL_Fini(int nextKeywordCode)
{
    // Keywords coded from the manufacturer keyword through the end keyword belong to the board, so
    // the end checks wait for the first keyword outside that range.
    if (nextKeywordCode >= KW_EBD_MANUFACTURER && nextKeywordCode <= KW_END_BOARD_DESCRIPTION) return;
    if (gpEbdMdl != nullptr) s_EndChecks(gpEbdMdl);
    gpEbdMdl = nullptr;
    s_StartBoardState();
}

static void s_FreePayload(SectionElement* e)
{
    if (e->kind == EBD_ELEM_SECTION)
        SECT_Free((RlcSection*)e->payload);
    else
        free(e->payload);
}

int EBDMDL_FreeList(BoardDescriptionRecord* list)
{
    while (list != nullptr) {
        BoardDescriptionRecord* next = list->next;
        // Freeing the board that is being read also resets the module state, so no file-static
        // pointer is left on the freed record.
        if (list == gpEbdMdl) EBDMDL_Reset();
        for (unsigned i = 0; i < list->uiPinCount; i++) free(list->pins[i]);
        free(list->pins);
        for (BoardPath* path = list->paths; path != nullptr;) {
            BoardPath* after = path->next;
            PKGMDL_FreeChain(path->elements, s_FreePayload);
            free(path);
            path = after;
        }
        FreeChain(list->refDesMap);
        free(list);
        list = next;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The board check: duplicate boards and the references of every node.

// One node's reference into another file: the map entry's component, the
// board whose path holds the node and the node's pin.  The texts are those
// of the boards being checked, which outlive the check.
struct PinRef {
    const char* component;
    const char* board;
    const char* pin;
};

// A referenced file with its references in the order they were met.
struct FileRef {
    const char* file;
    std::vector<PinRef> refs;
};

// The stored pins of a board: its first Number_of_Pins slots at most.
static unsigned s_StoredPins(const BoardDescriptionRecord* b)
{
    // At most the declared count. For example, 5 stored pins with 3 declared give 3.
    return b->uiPinCount < b->Number_of_Pins ? b->uiPinCount : b->Number_of_Pins;
}

static void s_NotePins(const BoardDescriptionRecord* b, NameCount* names)
{
    for (unsigned i = 0, n = s_StoredPins(b); i < n; i++) names->Add(b->pins[i]->name, nullptr);
}

static void s_NotePins(const ComponentRecord* c, NameCount* names)
{
    for (const PinRecord* p = c->pins; p != nullptr; p = p->next) names->Add(p->pinName, nullptr);
}

static bool s_WalkPins(const BoardDescriptionRecord* b, const char* pin)
{
    for (unsigned i = 0, n = s_StoredPins(b); i < n; i++)
        if (strcmp(b->pins[i]->name, pin) == 0) return true;
    return false;
}

static bool s_WalkPins(const ComponentRecord* c, const char* pin)
{
    return PIN_PinExists(c->pins, pin) != 0;
}

// The pin names of each board or component that one check looks pins up on,
// noted at its first look-up, so that many nodes onto one part do not walk
// its pins per node.
template <class R>
class PinNames {
public:
    // The first look-up for an owner indexes all of its pins. If memory runs out, the partial
    // entry is erased and the pin is found by a walk over the pins instead.
    bool Has(const R* owner, const char* pin)
    {
        try {
            auto it = names_.find(owner);
            if (it == names_.end()) {
                it = names_.emplace(owner, NameCount()).first;
                s_NotePins(owner, &it->second);
            }
            return it->second.Has(pin);
        } catch (const std::bad_alloc&) {
            names_.erase(owner);
            return s_WalkPins(owner, pin);   // no room for an index
        }
    }

private:
    std::unordered_map<const R*, NameCount> names_;
};

// The gathering of one check: its own, so that the nested pass's own check
// cannot touch it.
struct RefWalk {
    BoardDescriptionRecord* board = nullptr;
    // The board's map: the newest entry of each name, as a walk from the
    // head finds it; null when there was no room for it.
    NameIndex<ReferenceDesignator>* map = nullptr;
    std::deque<FileRef> files;   // in the order first met
    NameIndex<FileRef> fileIndex;
    // Compared with each map entry's file to tell references into the own file from those into
    // other files.
    const char* ownFile = "";
    BoardDescriptionRecord* ownBoards = nullptr;   // the boards of the file checked
    PinNames<BoardDescriptionRecord> ownPins;
};

// The [File Name] of the file being checked (its only header); "" without one.
static void s_OwnFileName(char* out)
{
    out[0] = '\0';
    IBIS* ibis = nullptr;
    HeaderRecord* hdr = nullptr;
    char* name = nullptr;
    // All three look-ups must succeed; otherwise the name stays empty.
    if (IBIS_GetIBIS(&ibis) && IBIS_GetHdrs(ibis, &hdr) && HDR_GetFile_name(hdr, &name))
        CMN_strncpy(out, name, 1024);
}

// Looks up a component's pin among the boards of list (4391, 4392).
static void s_LookUpBoardPin(BoardDescriptionRecord* list, const char* component, const char* pin,
                             const char* file, PinNames<BoardDescriptionRecord>* pins)
{
    BoardDescriptionRecord* b = nullptr;
    // Error 4391 is raised when there is no board list, no board of the component's name, or a
    // board with no pins.
    if (list == nullptr || !EBDMDL_FindEbdModel(list, component, &b) || b->pins == nullptr)
        ERRLOG_ErrorNew(4391, component, file);
    else if (!pins->Has(b, pin))
        ERRLOG_ErrorNew(4392, pin, component, file);
}

// The deque keeps each FileRef at a fixed address while more are added, so the pointers held by
// the index stay valid.
static FileRef* s_FileRef(RefWalk* w, const char* file)
{
    FileRef* f = w->fileIndex.Find(file);
    if (f != nullptr) return f;
    w->files.push_back(FileRef{file, {}});
    f = &w->files.back();
    w->fileIndex.Add(file, f);
    return f;
}

static void s_collectFileRef(RefWalk* w, ReferenceDesignator* entry, const char* pin)
{
    // Map entries marked invalid while being read are skipped.
    if (!entry->fileValid || !entry->componentValid) return;
    const char* boardName = w->board->name;
    // References to other files are gathered for a nested pass. References into the own file are
    // checked here against the own boards.
    if (strcmp(entry->file, w->ownFile) != 0) {
        FileRef* f = nullptr;
        try {
            f = s_FileRef(w, entry->file);
        } catch (const std::bad_alloc&) {
            ERRLOG_ErrorNew(4388);
            return;
        }
        try {
            f->refs.push_back(PinRef{entry->component, boardName, pin});
        } catch (const std::bad_alloc&) {
            ERRLOG_ErrorNew(4389);
        }
        return;
    }
    // An entry that names its own board gives 4390. Clearing componentValid makes later nodes that
    // use the same entry skip it.
    if (strcmp(entry->component, boardName) == 0) {
        ERRLOG_ErrorNew(4390, entry->name, entry->component);
        entry->componentValid = 0;
        return;
    }
    s_LookUpBoardPin(w->ownBoards, entry->component, pin, entry->file, &w->ownPins);
}

static ReferenceDesignator* s_MapEntry(const RefWalk* w, const char* name)
{
    // Without the index, a walk from the head finds the same newest entry of the name that the
    // index holds.
    if (w->map != nullptr) return w->map->Find(name);
    for (ReferenceDesignator* r = w->board->refDesMap; r != nullptr; r = r->next)
        if (strcmp(r->name, name) == 0) return r;
    return nullptr;
}

static int s_CollectNode(SectionElement* e, void* ctx)
{
    if (e->kind != EBD_ELEM_NODE) return 1;
    RefWalk* w = (RefWalk*)ctx;
    const BoardNode* node = (const BoardNode*)e->payload;
    ReferenceDesignator* r = s_MapEntry(w, node->refdes);
    if (r != nullptr) s_collectFileRef(w, r, node->pin);
    return 1;
}

static const char* s_ComponentName(const ComponentRecord* c) { return c->name; }

// A component's pin in a referenced .ibs file: 0 no such component, 1 the
// component lacks the pin, 2 found.
static int s_FindComponentPin(IBIS* ibis, const char* component, const char* pin,
                              PinNames<ComponentRecord>* pins)
{
    ComponentRecord* c = nullptr;
    if (ibis == nullptr || !IBIS_GetCmpnts(ibis, &c)) return 0;
    c = IBIS_FindInList(c, &IBIS::components, &IBIS_Names::components, s_ComponentName, component);
    if (c == nullptr) return 0;
    return c->pins != nullptr && pins->Has(c, pin) ? 2 : 1;
}

static void s_testRefDsm(const FileRef& f, const char* ownFile)
{
    const char* dot = strrchr(f.file, '.');
    int isIbs = dot != nullptr && strcmp(dot, ".ibs") == 0;
    // Any extension other than .ibs is parsed as a board file.
    int kind = isIbs ? FILE_IBS : FILE_EBD;
    // Room for the longest directory, a separator and the longest name.
    char dir[1025];
    char path[sizeof dir + 1 + sizeof(ReferenceDesignator::file)];
    CMN_GetIbsPath(dir);
    CMN_JoinDir(dir, f.file, path, sizeof path);

    // A nested pass without its own container would fill and free the
    // container being checked.
    if (!INIT()) return;
    if (PARSE_NamedFile(path, kind)) {
        (TEST)(kind, 1);
        IBIS* nested = nullptr;
        IBIS_GetIBIS(&nested);
        // References newest first.
        if (isIbs) {
            PinNames<ComponentRecord> pins;
            for (auto r = f.refs.rbegin(); r != f.refs.rend(); ++r) {
                // Pin names of 6 or more characters give 4393 and are not looked up.
                if (strlen(r->pin) >= 6) {
                    ERRLOG_ErrorNew(4393, r->pin, r->component);
                    continue;
                }
                int found = s_FindComponentPin(nested, r->component, r->pin, &pins);
                if (found == 0)
                    ERRLOG_ErrorNew(4391, r->component, f.file);
                else if (found == 1)
                    ERRLOG_ErrorNew(4392, r->pin, r->component, f.file);
            }
        } else {
            BoardDescriptionRecord* boards = nullptr;
            if (nested != nullptr) IBIS_GetEbdMdls(nested, &boards);
            // Only the first board of the referenced file is checked for a map entry that points
            // back at this file and at the board of the last gathered reference.
            if (boards != nullptr && !f.refs.empty()) {
                const char* board = f.refs.back().board;
                for (const ReferenceDesignator* e = boards->refDesMap; e != nullptr; e = e->next)
                    if (strcmp(e->file, ownFile) == 0 && strcmp(e->component, board) == 0)
                        ERRLOG_ErrorNew(4394, f.file, board, ownFile);
            }
            PinNames<BoardDescriptionRecord> pins;
            for (auto r = f.refs.rbegin(); r != f.refs.rend(); ++r)
                s_LookUpBoardPin(boards, r->component, r->pin, f.file, &pins);
        }
    }
    FINI();
}

static const char* s_RefName(const ReferenceDesignator* r) { return r->name; }

// Each board that a later board of the list shares its name with, once, in
// list order: n boards of one name give n - 1 messages.
static void s_DuplicateBoards(BoardDescriptionRecord* list)
{
    std::vector<const BoardDescriptionRecord*> boards;
    std::vector<char> repeated;
    try {
        for (const BoardDescriptionRecord* b = list; b != nullptr; b = b->next) boards.push_back(b);
        repeated.resize(boards.size());
        NameCount later;
        // Walks backwards, so repeated[i] is set when a later board has the same name. For
        // example, names A, B, A, A give 1, 0, 1, 0, that is, two messages for A.
        for (size_t i = boards.size(); i-- > 0;) repeated[i] = later.Add(boards[i]->name, nullptr) > 0;
    } catch (const std::bad_alloc&) {
        // No room to count: compare with the later boards.
        for (const BoardDescriptionRecord* a = list; a != nullptr; a = a->next)
            for (const BoardDescriptionRecord* b = a->next; b != nullptr; b = b->next)
                if (strcmp(a->name, b->name) == 0) {
                    ERRLOG_ErrorNew(4306, a->name);
                    // Stops at the first later match, so each board is reported at most once, as
                    // in the counted path.
                    break;
                }
        return;
    }
    for (size_t i = 0; i < boards.size(); i++)
        if (repeated[i]) ERRLOG_ErrorNew(4306, boards[i]->name);
}

void EBDMDL_TestList(BoardDescriptionRecord* list, int noRefTest)
{
    CMN_ASSERT(list != nullptr);
    s_DuplicateBoards(list);
    if (!gbAllowRefTesting) return;

    char ownFile[1025];
    s_OwnFileName(ownFile);
    RefWalk w;
    w.ownFile = ownFile;
    IBIS* ibis = nullptr;
    if (IBIS_GetIBIS(&ibis)) IBIS_GetEbdMdls(ibis, &w.ownBoards);
    for (BoardDescriptionRecord* b = list; b != nullptr; b = b->next) {
        // A fresh index per board: emptying one would cost its largest size.
        NameIndex<ReferenceDesignator> map;
        w.board = b;
        w.map = nullptr;
        // If the index cannot be built, w.map stays null and s_MapEntry walks the map instead.
        try {
            map.AddList(b->refDesMap, s_RefName);
            w.map = &map;
        } catch (const std::bad_alloc&) {
        }
        for (BoardPath* path = b->paths; path != nullptr; path = path->next)
            PKGMDL_WalkChain(path->elements, s_CollectNode, &w);
        // Cleared before map goes out of scope at the end of this iteration.
        w.map = nullptr;
    }
    // The gathering above, including the checks on the own file, still runs; only the nested
    // passes are skipped.
    if (noRefTest) return;
    // Files newest first.
    for (auto f = w.files.rbegin(); f != w.files.rend(); ++f) s_testRefDsm(*f, ownFile);
}
