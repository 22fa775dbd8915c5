/* What the floors share: the names of a list file, and the records, gathered
   in a 64 KiB block written when full and at the end. */
#ifndef FLOOR_COMMON_H
#define FLOOR_COMMON_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kRecordBlock = 65536 };

/* The names of the list file path, one a line, and their count in *count;
   NULL when the list cannot be opened. */
static char** readNames(const char* path, size_t* count) {
  FILE* list = fopen(path, "r");
  if (list == NULL) return NULL;
  size_t room = 1024;
  char** names = malloc(room * sizeof *names);
  char* line = NULL;
  size_t lineRoom = 0;
  ssize_t length;
  *count = 0;
  while ((length = getline(&line, &lineRoom, list)) > 0) {
    if (line[length - 1] == '\n') line[length - 1] = 0;
    if (*count == room) names = realloc(names, (room *= 2) * sizeof *names);
    names[(*count)++] = strdup(line);
  }
  free(line);
  fclose(list);
  return names;
}

static char recordBlock[kRecordBlock];
static size_t recordUsed;

/* Writes the records gathered so far. */
static void flush(void) {
  if (recordUsed > 0 && write(1, recordBlock, recordUsed) < 0) exit(2);
  recordUsed = 0;
}

/* Gathers the record of one name. */
static void record(unsigned char verdict, const char* name) {
  size_t length = strlen(name);
  if (recordUsed + length + 8 > kRecordBlock) flush();
  recordUsed += (size_t)sprintf(recordBlock + recordUsed, "%u\t%s\n", verdict, name);
}

#endif
