#pragma once

// find_axis: the rotation axis measured from two raw input files held in
// memory, taken half a turn apart, as projconv-batch --find-axis measures it.

#include <pybind11/pybind11.h>

namespace projconv {

namespace py = pybind11;

py::dict PyFindAxis(const py::args& args, const py::kwargs& kwargs);

// Its docstring, signature first.
extern const char* const kFindAxisDoc;

}  // namespace projconv
