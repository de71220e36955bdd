// The command name table, the key binding table and the hooks.
#pragma once
#include "base/status.h"
#include "base/upcalls.h"
#include "text/line.h"

enum BindKind { BIND_NONE = 0, BIND_COMMAND = 1, BIND_PROCEDURE = 2 };

struct KeyBinding {
  int code;
  int kind;
  union {
    CommandFunction command;
    Buffer* procedure;
  } target;
};

struct NamedCommand {
  const char* name;
  CommandFunction function;
};

inline constexpr int MAX_BINDINGS = 300;

extern const NamedCommand names[];  // sorted by name, ended by {"", nullptr}
extern const int numfunc;
extern KeyBinding keytab[MAX_BINDINGS + 1];

extern KeyBinding readhook, wraphook, cmdhook, writehook, exbhook, bufhook, exithook;

void keytab_reset();  // the default bindings and hooks
int binary(const char* key, const char* (*accessor)(int), int count, int maxlen);
const char* namval(int index);
CommandFunction fncmatch(const char* name);
KeyBinding* getbind(int c);
const char* getfname(const KeyBinding* kp);
int execkey(const KeyBinding* kp, int f, int n);
// The next key as a command key: a key bound to meta-prefix or ctlx-prefix is folded
// into the key that follows it.
int getcmd();
CommandFunction bound_command(int c);  // null when c is unbound or runs a procedure
void run_hook(Hook hook);  // the hook, as FALSE and 1
int set_key(KeyBinding* kp, const char* name);
int unbindchar(int c);        // FALSE when the key was not bound
void unbind_buf(Buffer* bp);  // drops every procedure binding to bp
