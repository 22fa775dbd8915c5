# Compresses one file as Debian wants manual pages and changelogs: gzip -9n,
# which stores neither the file's name nor its time, so that the same text
# always gives the same bytes.
# Usage: cmake -DGZIP=gzip -DINPUT=file -DOUTPUT=file.gz -P compress.cmake
cmake_path(GET OUTPUT PARENT_PATH directory)
file(MAKE_DIRECTORY "${directory}")
execute_process(COMMAND "${GZIP}" -9n -c
                INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}.new"
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
