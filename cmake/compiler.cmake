set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Designated initialisers leave fields at their defaults on purpose. GCC 12's -Wrestrict and
# -Wmaybe-uninitialized misfire inside std::string and std::optional once it optimises.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()
if(PAVOLINE_WERROR)
    add_compile_options(-Werror)
endif()

if(PAVOLINE_SANITIZERS)
    add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fno-sanitize-recover=all
                        -fsanitize=${PAVOLINE_SANITIZERS})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${PAVOLINE_SANITIZERS})
endif()
