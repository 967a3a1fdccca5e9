// Writes the fixture issue's sources into a folder, for the end-to-end test.
#include <iostream>

#include "fixture_issue.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fixture_issue DIR\n";
    return 2;
  }
  const fixture::FixtureIssue issue = fixture::WriteFixtureIssue(argv[1]);
  std::cout << issue.manifest.string() << "\n";
  return 0;
}
