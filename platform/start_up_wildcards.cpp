// Both programs on Windows: the C runtime's start-up code expands the
// wildcards * and ? in the last part of each argument, as Windows programs
// do (no Windows shell expands them), before main sees the arguments. The
// names come in the order in which the file system lists them; a pattern
// that matches nothing is passed on as it is. MinGW-w64's start-up code
// reads this flag; without it the arguments arrive as typed.
extern "C" {
int _dowildcard = -1;
}
