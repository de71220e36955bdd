// Values of the macro language: token kinds, evaluating a token, user variables in
// frames, the environment variables and the built-in functions. Every value is text.
#pragma once
#include "base/status.h"

struct Buffer;

// A token's kind, decided by its first character.
inline constexpr int TOKEN_EMPTY = 0;
inline constexpr int TOKEN_ARGUMENT = 1;     // "@": read from the keyboard
inline constexpr int TOKEN_BUFFER = 2;       // "#": the next line of a buffer
inline constexpr int TOKEN_VARIABLE = 3;     // "%"
inline constexpr int TOKEN_ENVIRONMENT = 4;  // "$"
inline constexpr int TOKEN_FUNCTION = 5;     // "&"
inline constexpr int TOKEN_DIRECTIVE = 6;    // "!"
inline constexpr int TOKEN_LABEL = 7;        // "*"
inline constexpr int TOKEN_NUMBER = 8;       // a digit
inline constexpr int TOKEN_STRING = 9;       // a double quote
inline constexpr int TOKEN_WORD = 10;        // anything else

inline constexpr int NVSIZE = 16;  // longest user-variable name, without its "%"
inline constexpr int NVALUE = 128; // evaluation results live in buffers this size

int gettyp(const char* token);
// The value of a token; null for an error (a directive, a label, an aborted prompt, a
// failed function). Results live in static buffers that the next evaluation overwrites.
const char* getval(const char* token);

// Value conventions.
const char* ltos(int val);        // "TRUE" or "FALSE"
int stol(const char* val);        // "F..." false, "T..." true, else a non-zero number
const char* fixnull(const char* s);  // null reads as ""

// User variables.
struct UserVariable {
  char name[NVSIZE + 4];  // NUL-filled; empty marks a free slot
  char* value;            // owned copy; null before the first assignment
};

struct VariableFrame {
  VariableFrame* next;  // enclosing frame; null for the global frame
  int capacity;
  Buffer* procedure;    // the run that owns the frame; null for the global frame
  UserVariable* slots;  // capacity + 1 slots
};

inline constexpr int GLOBAL_VARIABLES = 512;
extern VariableFrame* uv_head;    // innermost frame
extern VariableFrame* uv_global;  // the global frame

int varinit();                        // makes the global frame (again); TRUE or FALSE
void uv_init(VariableFrame* frame);   // marks every slot free
void uv_clean(VariableFrame* frame);  // releases the values
int uv_push(int capacity, Buffer* procedure);  // a frame for one run; FALSE without memory
void uv_pop();                        // drops the innermost procedure frame
void varfree();                       // releases every frame (the editor's teardown)

inline constexpr int SCOPE_LOOKUP = 0;  // find only
inline constexpr int SCOPE_LOCAL = 1;   // innermost frame only; create there
inline constexpr int SCOPE_GLOBAL = 2;  // all frames; create in the global frame

struct VariableRef {
  int kind;  // TOKEN_VARIABLE, TOKEN_ENVIRONMENT, or -1 for none
  int index;
  VariableFrame* frame;
};

// Locates the variable named by var ("%name", "$name", or "&ind" with the name taken
// from the next token of the command line). TRUE when found or created; otherwise FALSE
// with ref->kind -1. size bounds the name as given.
int findvar(const char* var, VariableRef* ref, int size, int scope);
int svar(VariableRef* ref, const char* value);  // TRUE, or FALSE (an "ERROR" value, ...)

const char* gtusr(const char* name);  // name without "%"; "ERROR" when undefined
const char* gtenv(const char* name);  // name without "$"; "ERROR" when not in the table

// Environment variables.
inline constexpr int NUM_ENVARS = 97;
int set_envar(int index, const char* value);  // the set rule of envars[index]
extern const char* const envars[NUM_ENVARS];  // names without "$", in byte order
const char* envval(int i);                     // accessor for binary()

// Helpers of the variable readers.
char* getkill();                      // first 127 characters of the kill-ring entry
char* pad(char* s, int len);          // spaces appended up to len characters
void setwlist(const char* wclist);    // $wchars
char* getwlist(char* buf);            // buf of 256 bytes

// Built-in functions.
inline constexpr int NUM_FUNCS = 50;
struct UserFunction {
  const char* name;
  int arguments;
};
const char* funval(int i);  // the name of table entry i
extern const UserFunction funcs[NUM_FUNCS];
const char* gtfun(char* fname);  // name after "&", lower-cased in place; "ERROR" on failure

int absv(int x);
int ernd();
int sindex(const char* source, const char* pattern);
char* xlat(char* source, const char* lookup, const char* trans);
char* trimstr(char* s);
char* mkupper(char* s);
char* mklower(char* s);
int is_num(const char* st);

// Commands.
int setvar(int f, int n);       // set
int global_var(int f, int n);   // global
int local_var(int f, int n);    // local
int dispvar(int f, int n);      // display
int desvars(int f, int n);      // describe-variables
int desfunc(int f, int n);      // describe-functions
