// Recovery files: the changed buffers written out when the terminal is lost.
#pragma once

// Writes every changed visible buffer to a file of its own that did not exist before
// (mode 0600): NAME.save beside its file, or BUFNAME.save in the current directory for a
// buffer without one, numbered NAME.save.1, .2 ... when the name is taken; where that
// directory cannot be written, in $HOME, then in $TMPDIR or /tmp. The whole text goes out,
// narrowed or not, in the buffer's line-end form (or $lterm); a CRYPT buffer enciphered with its key, or skipped when it
// has none. Reports each buffer on standard error. No hook runs and nothing is shown.
void save_changed_buffers();
