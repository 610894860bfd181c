/*
 * Runs a read and folds the message, the kind of place and the position of its error into one
 * assertion result, so a mismatch in one of them is reported beside the other two.
 */
#include "io/ReadFailure.h"

using namespace draw3d;

::testing::AssertionResult failsWith(const std::function<Design()>& read, const std::string& message,
                                     DesignError::Where where, std::size_t position)
{
    try {
        read();
    } catch (const DesignError& error) {
        if (error.what() != message || error.where() != where || error.position() != position) {
            return ::testing::AssertionFailure() << "error '" << error.what() << "' at "
                                                 << static_cast<int>(error.where()) << ":" << error.position()
                                                 << ", expected '" << message << "' at " << static_cast<int>(where)
                                                 << ":" << position;
        }
        return ::testing::AssertionSuccess();
    }
    // Reached when the read returned; an exception of another type passes on uncaught.
    return ::testing::AssertionFailure() << "no error, expected '" << message << "'";
}
