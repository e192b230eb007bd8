#ifndef TOLVAN_RETURNS_OPENFILES_H
#define TOLVAN_RETURNS_OPENFILES_H

#include <memory>

class QString;

namespace returns {

class LineReader;
namespace sepa {
class Pain002Reader;
}

// The program's table of open files, one per file number. A run takes a free
// number, opens its returns file on it and leaves it open; the completion
// window closes every file left open when it goes away.
namespace openfiles {

// The lowest file number that has no file open on it (numbers start at 1).
int freeFile();

// Opens the file at `path` for reading lines on number `n`. False when it
// cannot be opened; the number stays free then.
bool open(int n, const QString& path);

// The reader of the file open on number `n`, or nullptr.
LineReader* reader(int n);

// Puts the SEPA report reader in the place of the file open on number `n`,
// which it reads from then on; the line reader there is closed.
void adoptSepa(int n, std::unique_ptr<sepa::Pain002Reader> sepa);

// The SEPA report reader on number `n`, or nullptr.
sepa::Pain002Reader* sepaReader(int n);

bool isOpen(int n);

// Closes the file on number `n`; nothing happens when none is open.
void close(int n);

// Closes every open file.
void closeAll();

// How many files are open (for tests and for the closing checks).
int openCount();

} // namespace openfiles
} // namespace returns

#endif
