// [Driver Schedule]: the scheduled models of a multi-stage driver, and the
// whole-file check that they exist and may be scheduled.
#include "drvsh.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "cmn.h"
#include "errlog.h"
#include "mdl.h"
#include "parse.h"
#include "rng.h"

// Reads one driver schedule block into a DriverSchedule and later checks every schedule against
// the whole model list. Each data line becomes an entry pushed onto the head of the schedule's
// singly linked list, so the list holds the lines newest first. DRVSH_New starts a block,
// DRVSH_ReceiveLine adds one entry per line and DRVSH_Fini closes it; DRVSH_Test runs only once
// all models have been read. A file-static name set is tied to one schedule through s_namesOwner
// and is detached whenever a block starts, ends or its owner is freed. That keeps a later schedule
// placed at the same address from meeting stale names.
#define CMN_MODULE_PATH "IbisParser/drvsh"

// The parser line on which the current schedule began; set by DRVSH_New and zeroed by DRVSH_Reset.
unsigned long gDrvshBeginLine;

// Names already in the schedule being read, so that a repeated name is
// found without a walk over the schedule per line.
static const DriverSchedule* s_namesOwner;
// Allocated on the first s_Repeated call and kept from then on; forgetting only empties it.
static std::unordered_set<std::string>* s_names;

static void s_ForgetNames(void)
{
    s_namesOwner = nullptr;
    if (s_names != nullptr) s_names->clear();
}

void DRVSH_Reset(void)
{
    gDrvshBeginLine = 0;
    s_ForgetNames();
}

int DRVSH_New(const char* text, DriverSchedule** field, int previousKeyword)
{
    CMN_ASSERT(text != nullptr && field != nullptr);
    (void)previousKeyword;
    // A second schedule on one field is reported as 4200, and the old one is dropped in favour of
    // the new one. The field is nulled before the free, so it never points at freed memory.
    if (*field != nullptr) {
        ERRLOG_LineErrorNew(4200);
        DriverSchedule* old = *field;
        *field = nullptr;
        DRVSH_Free(old);
    }
    // The new schedule may land at the freed one's address, so the set must not stay tied to it.
    s_ForgetNames();
    if (!CMN_malloc((void**)field, sizeof(DriverSchedule))) {
        *field = nullptr;
        ERRLOG_BugNew(4201, CMN_MODULE_PATH, __LINE__);
        return 0;
    }
    RNG_CheckKeywordLine(text, "Driver Schedule", 4202, 4203, 4204);
    // Taken after the keyword check, so it records the keyword's own line.
    gDrvshBeginLine = PARSE_GetLineNum();
    return 1;
}

// Whether the name was seen before in this schedule; remembers it.
static int s_Repeated(const DriverSchedule* schedule, const char* name)
{
    if (s_names == nullptr) s_names = new std::unordered_set<std::string>();
    // When the set belongs to another schedule, or to none, it is rebuilt from this schedule's
    // entries. After that, each call costs one insert, whose second member is false when the name
    // was already present.
    if (s_namesOwner != schedule) {
        s_names->clear();
        s_namesOwner = schedule;
        for (const DriverScheduleEntry* e = schedule->first; e != nullptr; e = e->next)
            s_names->insert(e->modelName);
    }
    return !s_names->insert(name).second;
}

DriverScheduleEntry* DRVSH_ReceiveLine(const char* text, DriverSchedule* schedule,
                                       const char* modelName)
{
    CMN_ASSERT(text != nullptr && schedule != nullptr && modelName != nullptr);
    DriverScheduleEntry* e = nullptr;
    if (!CMN_malloc((void**)&e, sizeof(DriverScheduleEntry))) {
        ERRLOG_LineErrorNew(4216);
        return nullptr;
    }
    ARG_LIST a;
    if (!CMN_ArgParse(text, 1, &a)) {
        ERRLOG_ErrorNew(4210);
    } else {
        if (a.iTotal == 0) {
            ERRLOG_LineErrorNew(4211);
        } else {
            const char* name = a.psArgs[0];
            // Names may be 20 characters before file version 4 and 40 from then on. For example, a
            // 25-character name gives 4212 under version 3 and passes under version 4.
            size_t limit = geFileVersion < 4 ? 20 : 40;
            if (strlen(name) > limit) {
                ERRLOG_LineErrorNew(4212, (int)limit);
            } else if (strcmp(name, modelName) == 0) {
                ERRLOG_LineErrorNew(4213, name);
            } else if (!CMN_ReservedWord(name)) {
                ERRLOG_LineErrorNew(4214, name);
            }
            // Even an over-long name is kept, cut to the limit.
            CMN_strncpy(e->modelName, name, limit);
            // The repeat check uses the cut copy, so two long names that differ only past the
            // limit count as one name repeated.
            if (s_Repeated(schedule, e->modelName)) ERRLOG_LineErrorNew(4215, e->modelName);
        }
        CMN_ArgFree(&a);
    }
    // Delays are read only when a name was stored on this line.
    if (e->modelName[0] != '\0') {
        // Skips the first word (the model name) and the blanks after it, so the delay parser sees
        // only the remaining columns.
        const char* rest = text;
        while (*rest && !CMN_IsWhitespace((unsigned char)*rest)) rest++;
        while (*rest && CMN_IsWhitespace((unsigned char)*rest)) rest++;
        DLY_ParseDly(rest, e->modelName, &e->delays);
    }
    // The entry is linked even when its line had errors, so each data line leaves one entry.
    e->next = schedule->first;
    schedule->first = e;
    return e;
}

void DRVSH_Fini(DriverSchedule* schedule, const char* modelName)
{
    CMN_ASSERT(schedule != nullptr && modelName != nullptr);
    // An empty schedule is error 4205, and a schedule of exactly one model is warning 4206.
    if (schedule->first == nullptr)
        ERRLOG_ErrorNew(4205, modelName);
    else if (schedule->first->next == nullptr)
        ERRLOG_WarnNew(4206, modelName);
    s_ForgetNames();
}

void DRVSH_Free(DriverSchedule* schedule)
{
    if (schedule == nullptr) return;
    // Detaches the name set from a schedule about to be freed, so a later schedule at the same
    // address does not match s_namesOwner.
    if (schedule == s_namesOwner) s_ForgetNames();
    for (DriverScheduleEntry* e = schedule->first; e != nullptr;) {
        DriverScheduleEntry* next = e->next;
        DLY_Free(e->delays);
        free(e);
        e = next;
    }
    free(schedule);
}

void DRVSH_Test(ModelRecord* models)
{
    for (ModelRecord* m = models; m != nullptr; m = m->next) {
        if (m->DriverSchedule == nullptr) continue;
        for (DriverScheduleEntry* e = m->DriverSchedule->first; e != nullptr; e = e->next) {
            // Each name is looked up in the full model list, so a schedule may name models defined
            // after it.
            ModelRecord* target = MDL_FindModel(e->modelName, models);
            if (target == nullptr) {
                ERRLOG_ErrorNew(4207, e->modelName, m->name);
                // Models that were not found are skipped, because the checks below need the target
                // model.
                continue;
            }
            // Being named in any schedule marks the target as referenced, even when the checks
            // below report errors.
            target->referenced = 1;
            // Error 4208 is raised when a scheduled model has a schedule of its own.
            if (target->DriverSchedule != nullptr) ERRLOG_ErrorNew(4208, e->modelName, m->name);
            int t = target->Model_type;
            // Models of these five types may not be scheduled; each such entry gives 4209.
            if (t == MDL_INPUT_ECL || t == MDL_INPUT || t == MDL_TERMINATOR || t == MDL_SERIES ||
                t == MDL_SERIES_SWITCH)
                ERRLOG_ErrorNew(4209, e->modelName, m->name);
        }
    }
}
