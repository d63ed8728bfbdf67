// Boost.JSON, compiled once for the whole core (the library is otherwise header-only).
#include <boost/json/src.hpp>
