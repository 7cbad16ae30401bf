#!/usr/bin/env python3
"""Writes assets/scenes/PuzzlePrototypes.scene.json, the debug scene of the puzzle prototypes.

The slide-path grid has 256 cells, too many to keep by hand: its blocks, start and goal are set below,
and the scene is written out again from them. The file is committed; run this after changing the
layouts: tools/scenes/make-puzzle-prototypes.py assets/scenes/PuzzlePrototypes.scene.json
"""
import json
import sys
from pathlib import Path

ROOT = 'prototypes'

# Slide path: 16 x 16 cells, (row, column) from the top left. The way through: right, up, right, up, right.
CONNECT_START = (15, 0)
CONNECT_GOAL = (3, 14)
CONNECT_BLOCKS = [
    (15, 6), (8, 5), (9, 12), (2, 11),                       # the stops on the way
    (12, 2), (5, 8), (0, 3), (11, 14), (6, 1), (13, 9), (1, 6),  # stops that lead elsewhere
    (7, 13), (4, 2), (10, 8), (14, 12), (2, 15),
]
CELL_STEP = 26
CELL_SIZE = 24

# Level buttons: seven values, one way of ordering them reaches exactly 100 and stays within 0..100.
DRAIN_VALUES = [40, -30, 50, 10, -20, 30, 20]

# Pipe flow: each tile's shapes by name; tile 0 is the source, tile 15 the goal.
PIPE_SHAPES = {
    'straightH': ('Straight', 'prototypes/pipe-straight', 0, [False, True, False, True], False),
    'straightV': ('Straight', 'prototypes/pipe-straight', -90, [True, False, True, False], False),
    'cornerUR': ('Corner', 'prototypes/pipe-corner', 0, [True, True, False, False], False),
    'cornerRD': ('Corner', 'prototypes/pipe-corner', -90, [False, True, True, False], False),
    'cornerDL': ('Corner', 'prototypes/pipe-corner', -180, [False, False, True, True], False),
    'cornerLU': ('Corner', 'prototypes/pipe-corner', -270, [True, False, False, True], False),
    'cross': ('Cross', 'prototypes/pipe-cross', 0, [True, True, True, True], True),
}
# The way through: 0 -> 1 -> 2 -> 6 (a crossing) -> 10 -> 11 -> 15.
PIPE_TILES = [
    ['straightH'], ['straightV', 'straightH'], ['cornerUR', 'cornerDL'], ['cornerRD', 'straightV'],
    ['straightV', 'cornerUR'], ['cornerLU', 'cross'], ['cornerLU', 'cross'], ['straightV', 'cornerDL'],
    ['cornerUR', 'straightH'], ['cross', 'straightH'], ['straightV', 'cornerUR'], ['straightH', 'cornerDL'],
    ['cornerUR', 'straightV'], ['straightH', 'cornerLU'], ['cornerLU', 'straightH'], ['straightV'],
]
TILE_STEP = 64
TILE_SIZE = 60


def rect(position=(0, 0), size=(100, 100), anchor=(0.5, 0.5)):
    return {'type': 'RectTransform', 'anchorMin': list(anchor), 'anchorMax': list(anchor),
            'anchoredPosition': list(position), 'sizeDelta': list(size)}


def stretch():
    return {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]}


def label(id, text, position, size, font=18, color='#D8CCB4', align='MiddleCenter'):
    return {'id': id, 'components': [rect(position, size),
                                     {'type': 'Text', 'text': text, 'fontSize': font, 'alignment': align,
                                      'color': color, 'raycastTarget': False}]}


def connect():
    base = f'{ROOT}/connect/grid'
    cells = []
    for index in range(256):
        row, column = divmod(index, 16)
        x = (column - 7.5) * CELL_STEP
        y = (7.5 - row) * CELL_STEP
        piece = {'type': 'ConnectPiece', 'BlockSprite': 'prototypes/block', 'LitSprite': 'prototypes/lit'}
        image = {'type': 'Image', 'color': [0, 0, 0, 0], 'raycastTarget': False}
        if (row, column) in CONNECT_BLOCKS:
            piece['Block'] = True
            image = {'type': 'Image', 'sprite': 'prototypes/block', 'color': '#FFFFFF', 'raycastTarget': False}
        if (row, column) == CONNECT_GOAL:
            piece['Goal'] = True
            image = {'type': 'Image', 'color': '#3FBF5F', 'raycastTarget': False}
        cells.append({'id': f'c{index:03d}', 'components': [rect((x, y), (CELL_SIZE, CELL_SIZE)), image, piece]})
    start = CONNECT_START[0] * 16 + CONNECT_START[1]
    cells.append({'id': 'marker', 'name': 'ConnectMarker', 'components': [
        rect(size=(CELL_SIZE - 8, CELL_SIZE - 8)), {'type': 'Image', 'color': '#4FA8FF', 'raycastTarget': False}]})
    grid = {'id': 'grid', 'name': 'ConnectGrid',
            'components': [rect(size=(16 * CELL_STEP, 16 * CELL_STEP)),
                           {'type': 'Image', 'color': '#1A1C22', 'raycastTarget': False}],
            'children': cells}
    puzzle = {'type': 'ConnectPuzzle', 'GridParent': base, 'Grid': [f'{base}/c{i:03d}' for i in range(256)],
              'Player': f'{base}/marker', 'StartPiece': f'{base}/c{start:03d}'}
    return {'id': 'connect', 'name': 'ConnectPuzzle', 'components': [rect((-400, -10), (420, 470)), puzzle],
            'children': [label('title', 'Slide path: W A S D or the arrow keys', (0, 222), (420, 26)), grid]}


def drain():
    base = f'{ROOT}/drain'
    buttons = []
    for i, value in enumerate(DRAIN_VALUES):
        column, row = (i % 2, i // 2)
        x = -70 + 140 * column if i < 6 else 0
        y = 40 - 60 * row
        text = f'{value:+d}%'
        buttons.append({'id': f'b{i}', 'name': f'DrainButton{i}', 'components': [
            rect((x, y), (120, 44)), {'type': 'Image', 'color': '#3A4450'}, {'type': 'Button'},
            {'type': 'DrainButtons', 'Value': value}],
            'children': [{'id': 'label', 'components': [stretch(), {
                'type': 'Text', 'text': text, 'fontSize': 22, 'alignment': 'MiddleCenter', 'color': '#F0E8D8',
                'raycastTarget': False}]}]})
    slider = {'id': 'level', 'name': 'DrainLevel', 'components': [
        rect((0, 140), (260, 24)), {'type': 'Image', 'color': '#00000099', 'raycastTarget': False},
        {'type': 'Slider', 'minValue': 0, 'maxValue': 100, 'wholeNumbers': True, 'value': 0,
         'interactable': False, 'fillRect': f'{base}/level/fill'}],
        'children': [{'id': 'fill', 'components': [
            {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [-2, -2]},
            {'type': 'Image', 'color': '#3F8FD8', 'raycastTarget': False}]}]}
    puzzle = {'type': 'DrainPuzzle', 'Slider1': f'{base}/level', 'SliderText1': f'{base}/levelText'}
    return {'id': 'drain', 'name': 'DrainPuzzle', 'components': [rect((0, -10), (300, 470)), puzzle],
            'children': [label('title', 'Level buttons: each once, end at 100%', (0, 222), (380, 26)),
                         label('levelText', '0%', (0, 180), (260, 40), font=28, color='#F0E8D8'),
                         slider] + buttons}


def pipes():
    base = f'{ROOT}/pipes'
    shapes = [{'id': name.lower(), 'components': [
        {'type': 'PipesPiece', 'Name': name, 'SpriteMine': sprite, 'Sides': sides, 'Cross': cross}]}
        for name, sprite, sides, cross in (
            ('Straight', 'prototypes/pipe-straight', [False, True, False, True], False),
            ('Corner', 'prototypes/pipe-corner', [True, True, False, False], False),
            ('Cross', 'prototypes/pipe-cross', [True, True, True, True], True))]
    tiles = []
    for index, names in enumerate(PIPE_TILES):
        row, column = divmod(index, 4)
        x = (column - 1.5) * TILE_STEP
        y = (1.5 - row) * TILE_STEP
        pieces = []
        for name in names:
            shape, sprite, turn, sides, cross = PIPE_SHAPES[name]
            pieces.append({'PieceTemplate': f'{base}/shapes/{shape.lower()}', 'Name': shape, 'SpriteMine': sprite,
                           'Rotation': [0, 0, turn], 'Sides': sides, 'Cross': cross})
        # The source and the goal are never switched.
        fixed = index in (0, 15)
        tiles.append({'id': f't{index:02d}', 'name': f'PipeTile{index}', 'components': [
            rect((x, y), (TILE_SIZE, TILE_SIZE)), {'type': 'Image', 'color': '#2E3440' if not fixed else '#3C4A3C'},
            {'type': 'Button', 'interactable': not fixed},
            {'type': 'PipeTile', 'PiecesMine': pieces, 'DisplayImage': f'{base}/grid/t{index:02d}/pipe'}],
            'children': [{'id': 'pipe', 'components': [
                stretch(), {'type': 'Image', 'color': '#FFFFFF', 'raycastTarget': False}]}]})
    tiles.append({'id': 'water', 'name': 'PipeWater', 'components': [
        rect(size=(20, 20)), {'type': 'Image', 'color': '#3FA0FF', 'raycastTarget': False}]})
    grid = {'id': 'grid', 'name': 'PipeGrid', 'components': [rect(size=(4 * TILE_STEP, 4 * TILE_STEP))],
            'children': tiles}
    puzzle = {'type': 'PipesPuzzle', 'PipeGrid': [f'{base}/grid/t{i:02d}' for i in range(16)],
              'Water': f'{base}/grid/water', 'SolvedTile': f'{base}/grid/t15'}
    return {'id': 'pipes', 'name': 'PipesPuzzle', 'components': [rect((400, -10), (300, 470)), puzzle],
            'children': [label('title', 'Pipe flow: click a tile to switch it', (0, 222), (300, 26)),
                         {'id': 'shapes', 'name': 'PipeShapes', 'active': False, 'children': shapes}, grid]}


def scene():
    root = {'id': ROOT, 'name': 'PuzzlePrototypes', 'components': [
        stretch(), {'type': 'Canvas', 'sortingOrder': 0},
        {'type': 'CanvasScaler', 'uiScaleMode': 'ScaleWithScreenSize', 'referenceResolution': [1280, 720],
         'matchWidthOrHeight': 0.5},
        {'type': 'GraphicRaycaster'}, {'type': 'PuzzlePrototypes'}],
        'children': [
            {'id': 'backing', 'components': [stretch(), {'type': 'Image', 'color': '#0B0B0E',
                                                         'raycastTarget': False}]},
            label('heading', 'Puzzle prototypes', (0, 320), (800, 50), font=34),
            connect(), drain(), pipes(),
            label('footer', 'Each reports success in the log.  Escape: back to the title.', (0, -320), (900, 30),
                  font=16, color='#A0A0A0')]}
    camera = {'id': 'camera', 'name': 'PrototypesCamera', 'components': [
        {'type': 'Camera', 'clearFlags': 'SolidColor', 'backgroundColor': '#000000'}]}
    return {'version': 1, 'objects': [camera, root]}


def write(path):
    data = scene()
    # One object a line below the grids, so a change to a layout reads as a small diff.
    text = json.dumps(data, separators=(', ', ': '))
    text = text.replace(', {"id": ', ',\n {"id": ')
    Path(path).write_text(text + '\n')


if __name__ == '__main__':
    write(sys.argv[1] if len(sys.argv) > 1 else 'assets/scenes/PuzzlePrototypes.scene.json')
