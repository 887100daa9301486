# Precompiled headers for the three families of programs that parse the same large
# headers over and over: the GoogleTest programs, the Qt libraries and windows, and the
# Qt Test programs. Each family gets one header, compiled once, and every member reuses
# it; families are found by what a target links, so a new test file or window needs
# nothing here.
#
# gcc takes a header only when every macro it was made with is defined alike, so the
# header is made with what the members have in common (see below); members may add
# macros the headers never read. Should a member ever differ, gcc says so
# (-Winvalid-pch) and parses the headers as usual: the build stays correct, only slower.
# Qt Test's QT_TESTCASE_BUILDDIR names the folder of the target, so the Qt Test programs
# stay in one folder with the same link libraries, and the first of them makes the header.

set(LUMORA_PCH_STD
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)

set(LUMORA_PCH_GTEST ${LUMORA_PCH_STD} <gtest/gtest.h>)

set(LUMORA_PCH_QT ${LUMORA_PCH_STD}
  <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QList> <QtCore/QLocale>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl>
  <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
  <QtGui/QPixmap> <QtGui/QScreen>
  <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QDialog> <QtWidgets/QDialogButtonBox> <QtWidgets/QGridLayout>
  <QtWidgets/QGroupBox> <QtWidgets/QHBoxLayout> <QtWidgets/QHeaderView>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow> <QtWidgets/QMenu>
  <QtWidgets/QPushButton> <QtWidgets/QRadioButton> <QtWidgets/QScrollArea>
  <QtWidgets/QSlider> <QtWidgets/QSpinBox> <QtWidgets/QStyle> <QtWidgets/QToolButton>
  <QtWidgets/QTreeWidget> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)

set(LUMORA_PCH_QTTEST ${LUMORA_PCH_QT} <QtTest/QtTest> <QtCore/QTemporaryDir>)

# Every target defined in DIR and below.
function(lumora_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    lumora_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The imported libraries (Qt6::..., GTest::...) TARGET uses, directly or through the
# project's own libraries: they alone decide the flags and macros of the headers.
function(lumora_imported_libs target out)
  set(result "")
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      list(APPEND result ${current})
      continue()
    endif()
    set(props INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(prop ${props})
      get_target_property(libs ${current} ${prop})
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The family of a target: qttest, gtest, qt, or nothing.
function(lumora_pch_family target out)
  set(family "")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT libs)
      set(libs "")
    endif()
    if("Qt6::Test" IN_LIST libs)
      set(family qttest)
    elseif("GTest::gtest" IN_LIST libs)
      set(family gtest)
    elseif(automoc)
      set(family qt)
    endif()
  endif()
  set(${out} ${family} PARENT_SCOPE)
endfunction()

# Keeps in LIST only the items also in OTHER.
macro(lumora_keep_common list other)
  set(_common "")
  foreach(_item ${${list}})
    if(_item IN_LIST ${other})
      list(APPEND _common ${_item})
    endif()
  endforeach()
  set(${list} ${_common})
endmacro()

function(lumora_precompile_headers)
  lumora_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(families "")
  foreach(target ${targets})
    lumora_pch_family(${target} family)
    if(NOT family)
      continue()
    endif()
    lumora_imported_libs(${target} libs)
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    get_target_property(dir ${target} BINARY_DIR)
    if(NOT defs)
      set(defs "")
    endif()
    if(NOT family IN_LIST families)
      list(APPEND families ${family})
      set(members_${family} "")
      set(libs_${family} ${libs})
      set(defs_${family} ${defs})
      set(dir_${family} ${dir})
      set(same_${family} TRUE)
    endif()
    list(APPEND members_${family} ${target})
    if(NOT "${libs}" STREQUAL "${libs_${family}}" OR NOT "${defs}" STREQUAL "${defs_${family}}"
       OR NOT dir STREQUAL dir_${family})
      set(same_${family} FALSE)
    endif()
    lumora_keep_common(libs_${family} libs)
    lumora_keep_common(defs_${family} defs)
  endforeach()

  # gcc takes a precompiled header only where every macro it was made with is defined
  # the same way, so it is made with what all members share: by the first member when
  # they all look alike, else by an object library of its own.
  set(empty ${CMAKE_BINARY_DIR}/lumora_pch_owner.cpp)
  foreach(family ${families})
    string(TOUPPER ${family} upper)
    if(same_${family})
      list(POP_FRONT members_${family} owner)
    else()
      set(owner lumora_pch_${family})
      if(NOT EXISTS ${empty})
        file(WRITE ${empty} "// Compiles nothing: its target owns a precompiled header.\n")
      endif()
      add_library(${owner} OBJECT ${empty})
      set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      target_link_libraries(${owner} PRIVATE ${libs_${family}})
      target_compile_definitions(${owner} PRIVATE ${defs_${family}})
    endif()
    target_precompile_headers(${owner} PRIVATE ${LUMORA_PCH_${upper}})
    foreach(member ${members_${family}})
      target_precompile_headers(${member} REUSE_FROM ${owner})
    endforeach()
  endforeach()
endfunction()
