// polytag on Windows: the C runtime's start-up code expands the wildcards of
// the command line, as Windows programs do (no Windows shell expands them),
// before main sees the arguments. A pattern that matches nothing is passed
// on as it is. MinGW-w64's start-up code reads this flag; without it the
// arguments arrive as typed.
extern "C" {
int _dowildcard = -1;
}
