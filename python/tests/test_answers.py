"""One table of option values and their answers (tests/data/option-answers.json), through the command and the
package (over the C interface); the npm package's tests run the same table.

Each case: the command's option, the field of draw3d_options (the package's
keyword), the value, and null when both take it or the command's message for
it, which the package must raise word for word.
"""

import json

import pytest

import draw3d
from conftest import REPOSITORY

CASES = json.loads((REPOSITORY / "tests" / "data" / "option-answers.json").read_text(encoding="utf-8"))


@pytest.mark.parametrize("case", CASES, ids=[f"{case['option']}={case['value']}" for case in CASES])
def test_the_command_and_the_package_answer_alike(command, tmp_path, case):
    flag, keyword, value, message = case["option"], case["field"], case["value"], case["answer"]
    status, _, err = command("demo", "--size", "40x30", f"--{flag}", value, "-o", tmp_path / "demo.png")
    said = err.strip().splitlines()[0].removeprefix("draw3d: ") if err.strip() else None
    if message is None:
        assert status == 0, err
        draw3d.render(draw3d.demo(), 40, 30, **{keyword: value})
        return
    assert status != 0 and said == message
    with pytest.raises((draw3d.Draw3dError, ValueError)) as raised:
        draw3d.render(draw3d.demo(), 40, 30, **{keyword: value})
    assert str(raised.value) == message
