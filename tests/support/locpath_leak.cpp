// For the test programs that find their comma-decimal locale through
// LOCPATH: glibc keeps the list of folders it makes from LOCPATH for the life
// of the process, and LeakSanitizer would call that a leak of the test's.
// The C library's function shows as "argz_add_sep" or "__argz_add_sep",
// depending on the symbols the machine has; the pattern matches both.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}

// Nor may it add to the standard error that the tests compare.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
