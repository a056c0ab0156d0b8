/*
 * Runs one empty scenario with a Writer as its observer.
 */
#include "output/Writer.h"

int main() {
  Writer writer;
  Run(Scenario{}, writer);
}
