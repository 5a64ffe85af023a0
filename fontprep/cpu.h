// The CPU time fontprep takes, which bounds the work a hostile font can make.
#ifndef FONTPREP_CPU_H
#define FONTPREP_CPU_H

namespace fontprep {

// The CPU time this process has taken, in seconds.
double cpu_seconds();

}  // namespace fontprep

#endif
